// The application object's start-up as the program runs it, on a private
// user folder: files named on the command line that cannot be read leave the
// editor open, and files a later start hands over are opened by the running
// editor, which comes to the front.
#include "WidgetTestApplication.h"
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CMelontaApp.h"
#include "app/SingleInstanceGuard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>

namespace melonta {
namespace {

// A private user: runtime, settings and data folders of its own, so the
// lock and socket of a real editor on this machine are never met.
class StartupEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        for (const char *name : {"runtime", "config", "data", "cache"})
            ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromLatin1(name)));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    }
    QTemporaryDir home;
};

[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new StartupEnvironment);

// Answers every message box the start-up shows and keeps its text.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (box && box->isVisible()) {
                    texts << box->text();
                    box->done(QMessageBox::Ok);
                }
            }
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class AppStartup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(files.isValid()); }
    QString path(const char *name) const { return files.filePath(QString::fromUtf8(name)); }

    // A readable score, saved by the editor itself.
    QString goodScore()
    {
        const QString good = path("good.mlo");
        if (!QFile::exists(good)) {
            CMelontaApp app;
            EXPECT_TRUE(app.initInstance({QStringLiteral("--no-splash")}));
            QString error;
            EXPECT_TRUE(app.mainFrame()->activeChild()->saveTo(good, &error)) << error.toStdString();
        }
        return good;
    }

    QTemporaryDir files;
    MessageBoxAnswerer boxes;
};

TEST_F(AppStartup, startUpFilesThatCannotBeReadLeaveTheEditorOpen)
{
    QFile bad(path("bad.mlo"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("\x10\x00\x00\x00not a score", 15);
    bad.close();
    const QString good = goodScore();

    const struct {
        const char *name;
        QStringList files;
        QString opened; // empty: a new score
        int messages;
    } cases[] = {
        {"unreadable file", {path("bad.mlo")}, {}, 1},
        {"missing file", {path("missing.mlo")}, {}, 1},
        {"both", {path("bad.mlo"), path("missing.mlo")}, {}, 2},
        {"one good of two", {path("bad.mlo"), good}, good, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        CMelontaApp app;
        ASSERT_TRUE(app.initInstance(QStringList{QStringLiteral("--no-splash")} + c.files));
        ASSERT_NE(app.mainFrame(), nullptr);
        EXPECT_TRUE(app.mainFrame()->isVisible());
        const QList<CChildFrame *> children = app.mainFrame()->childFrames();
        ASSERT_EQ(children.size(), 1);
        EXPECT_EQ(children.first()->filePath(), c.opened);
        EXPECT_EQ(boxes.texts.size(), c.messages) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(AppStartup, aLaterStartHandsItsFilesToTheRunningEditor)
{
    const QString good = goodScore();
    CMelontaApp app;
    ASSERT_TRUE(app.initInstance({QStringLiteral("--no-splash")}));
    CMainFrame *frame = app.mainFrame();
    ASSERT_EQ(frame->childFrames().size(), 1);
    frame->showMinimized();
    QCoreApplication::processEvents();

    // The later start runs from another folder and names the file relatively.
    const QString relative = QDir(QDir::currentPath()).relativeFilePath(good);
    std::future<bool> handed = std::async(std::launch::async, [relative] {
        SingleInstanceGuard later;
        return later.acquire() == SingleInstanceGuard::Result::AlreadyRunning && later.handOver({relative});
    });
    ASSERT_TRUE(waitUntil([&] { return frame->childFrames().size() == 2; }));
    EXPECT_TRUE(handed.get());
    EXPECT_EQ(frame->activeChild()->filePath(), good);
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    // A file that cannot be read is reported by the running editor, which goes on.
    std::future<bool> missing = std::async(std::launch::async, [this] {
        SingleInstanceGuard later;
        return later.acquire() == SingleInstanceGuard::Result::AlreadyRunning && later.handOver({path("missing.mlo")});
    });
    ASSERT_TRUE(waitUntil([&] { return !boxes.texts.isEmpty(); }));
    EXPECT_TRUE(missing.get());
    EXPECT_EQ(frame->childFrames().size(), 2);
}

} // namespace
} // namespace melonta
