#include "app/CMelontaApp.h"

#include "app/AutoSaver.h"
#include "app/CMainFrame.h"
#include "app/ConfigDatabase.h"
#include "app/MessageBoxSink.h"
#include "app/ProgramServices.h"
#include "app/SingleInstanceGuard.h"
#include "app/SplashWindow.h"
#include "document/UserMessages.h"
#include "output/HeadlessCommand.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <utility>

namespace melonta {

CMelontaApp::CMelontaApp() = default;

CMelontaApp::~CMelontaApp()
{
    m_frame.reset();
    m_services.reset();
    UserMessages::setSink(nullptr);
}

bool CMelontaApp::initInstance(const QStringList &arguments)
{
    m_sink = std::make_unique<MessageBoxSink>();
    UserMessages::setSink(m_sink.get());
    m_exitCode = 1;
    // main() has refused unknown options already; Qt has taken its own.
    CommandLine line = parseCommandLine(arguments);
    // Scores named relative to this start's folder: the editor that takes
    // them over, the recent-file list and the recovery notes need them whole.
    for (QString &file : line.files)
        file = QFileInfo(file).absoluteFilePath();

    m_guard = std::make_unique<SingleInstanceGuard>();
    const SingleInstanceGuard::Result guarded = m_guard->acquire();
    if (guarded != SingleInstanceGuard::Result::Acquired) {
        // The editor that runs already opens the files instead.
        if (guarded == SingleInstanceGuard::Result::AlreadyRunning && !line.files.isEmpty()
            && m_guard->handOver(line.files)) {
            m_exitCode = 0;
            return false;
        }
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QMessageBox::information(nullptr, QStringLiteral("Melonta"), SingleInstanceGuard::message(guarded, program));
        return false;
    }
    // Without the socket later starts only show the message above.
    m_guard->listen();
    QObject::connect(m_guard.get(), &SingleInstanceGuard::filesReceived, m_guard.get(),
                     [this](const QStringList &paths) { openHandedFiles(paths); });

    // A settings database that cannot be used shows one message at start,
    // and the program goes on with defaults.
    auto quietDatabase = std::make_unique<ConfigDatabase::StartupScope>(ConfigDatabase::instance());
    m_services = std::make_unique<ProgramServices>(ProgramServices::Mode::Editor);
    const QStringList &missingFonts = m_services->missingFontFiles();
    if (!missingFonts.isEmpty())
        UserMessages::show(QStringLiteral("找不到简谱字体文件：\n%1\n音符将无法正确显示，请重新安装本程序。")
                               .arg(missingFonts.join(QLatin1Char('\n'))));

    m_frame = std::make_unique<CMainFrame>(m_services->keyTable());
    quietDatabase.reset();
    const QStringList &files = line.files;
    if (line.splash)
        (new SplashWindow(m_frame.get()))->show();
    // Without a window manager "maximised" means nothing: fill the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_frame->setGeometry(screen->availableGeometry());
    m_frame->showMaximized();
    // Without a window manager nothing gives the new window the keyboard,
    // and the accelerators (F4-F11, Ctrl+S) would do nothing until a click.
    m_frame->activateWindow();

    // Copies a crash left are offered before anything else opens.
    m_autoSaver = std::make_unique<AutoSaver>(*m_frame, RecoveryStore::defaultFolder());
    const int recovered = m_autoSaver->offerRecovery(m_frame.get());
    if (files.isEmpty()) {
        if (recovered == 0 && !m_frame->newScore())
            return false;
    } else {
        // A file that cannot be read has had its message; as after opening
        // from the menu the editor stays, with a new score when nothing opened.
        bool opened = false;
        for (const QString &file : files)
            opened = m_frame->openScore(file) != nullptr || opened;
        if (!opened)
            m_frame->newScore();
    }
    // Files handed over while the window was being made.
    if (!m_handedFiles.isEmpty())
        openHandedFiles(std::exchange(m_handedFiles, {}));
    m_exitCode = 0;
    return true;
}

void CMelontaApp::openHandedFiles(const QStringList &paths)
{
    if (!m_frame) {
        m_handedFiles += paths;
        return;
    }
    m_frame->openHandedFiles(paths);
}

} // namespace melonta
