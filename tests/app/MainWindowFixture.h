#pragma once
// The real main window on a private copy of the shipped data: the settings
// database and the recent-file list of the run live in a temporary folder,
// so tests never touch the build's melonta.db or the user's settings. File
// dialogs, the "save changes?" question and message boxes are answered by
// the test.

#include "WidgetTestApplication.h"
#include "app/AppServices.h"
#include "app/AppSettings.h"
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CMelontaApp.h"
#include "app/ConfigDatabase.h"
#include "app/ProgramServices.h"
#include "controls/CommandIds.h"
#include "document/GlyphTables.h"
#include "document/ScoreText.h"
#include "document/UserMessages.h"
#include "input/InputState.h"
#include "output/InstalledFonts.h"
#include "score/CMelontaDoc.h"
#include "view/CMelontaView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace melonta {

class RecordingSink final : public MessageSink {
public:
    void showMessage(const QString &text) override { messages << text; }
    QStringList messages;
};

// Set up once per test program: data folder, settings folder, services.
class MainWindowEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        const QDir bin(QStringLiteral(MELONTA_GENERATED_DATA_DIR));
        for (const char *name : {"melonta.db", "unicode.ini"})
            QFile::copy(bin.filePath(QString::fromLatin1(name)), dataDir.filePath(QString::fromLatin1(name)));
        qputenv("MELONTA_DATA_DIR", dataDir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dataDir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", dataDir.path().toLocal8Bit());
        ConfigDatabase::instance().setPath(dataDir.filePath(QStringLiteral("melonta.db")));
        ProgramServices::registerNotationFonts(bin.path());
        UserMessages::setSink(&sink);
        services = std::make_unique<ProgramServices>(ProgramServices::Mode::Editor);
    }
    void TearDown() override
    {
        services.reset();
        UserMessages::setSink(nullptr);
    }

    static MainWindowEnvironment *instance;
    QTemporaryDir dataDir;
    RecordingSink sink;
    std::unique_ptr<ProgramServices> services;
};

inline MainWindowEnvironment *MainWindowEnvironment::instance
    = static_cast<MainWindowEnvironment *>(::testing::AddGlobalTestEnvironment(new MainWindowEnvironment));

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr);
        ASSERT_TRUE(files.isValid());
        messages().clear();
        frame = std::make_unique<CMainFrame>(MainWindowEnvironment::instance->services->keyTable());
        frame->resize(1200, 900);
        frame->show();
        frame->setFileDialog([this](bool save, const QString &suggested) {
            dialogCalls << (save ? QStringLiteral("save:") : QStringLiteral("open:")) + suggested;
            return nextDialogAnswer;
        });
        frame->setSaveQuestion([this](const QString &title) {
            questions << title;
            return nextQuestionAnswer;
        });
    }
    void TearDown() override
    {
        // Nothing may stop the window from going.
        for (CChildFrame *child : frame->childFrames())
            child->setCloseGuard({});
        frame.reset();
        QCoreApplication::processEvents();
    }

    QStringList &messages() { return MainWindowEnvironment::instance->sink.messages; }
    QString path(const QString &name) const { return files.filePath(name); }

    CChildFrame *child() const { return frame->activeChild(); }
    CMelontaView *view() const { return child()->view(); }
    ScoreText &text() const { return child()->document()->text(); }
    void run(int id) { frame->runCommand(id); }
    InputState &inputState() const { return frame->inputState(); }
    bool enabled(int id)
    {
        frame->updateActions();
        return frame->action(id)->isEnabled();
    }
    // Glyph codes of the text's cells without the closing line end.
    std::vector<uint16_t> glyphs() const
    {
        std::vector<uint16_t> codes;
        for (int i = 0; i + 1 < text().cellCount(); ++i)
            codes.push_back(text().cell(i).glyph());
        return codes;
    }

    QTemporaryDir files;
    std::unique_ptr<CMainFrame> frame;
    QString nextDialogAnswer;
    QMessageBox::StandardButton nextQuestionAnswer = QMessageBox::Cancel;
    QStringList dialogCalls;
    QStringList questions;
};

} // namespace melonta
