#include "app/CMelontaApp.h"

#include "app/CMainFrame.h"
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

    m_guard = std::make_unique<SingleInstanceGuard>();
    const SingleInstanceGuard::Result guarded = m_guard->acquire();
    if (guarded != SingleInstanceGuard::Result::Acquired) {
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QMessageBox::information(nullptr, QStringLiteral("Melonta"), SingleInstanceGuard::message(guarded, program));
        return false;
    }

    m_services = std::make_unique<ProgramServices>();
    const QStringList &missingFonts = m_services->missingFontFiles();
    if (!missingFonts.isEmpty())
        UserMessages::show(QStringLiteral("找不到简谱字体文件：\n%1\n音符将无法正确显示，请重新安装本程序。")
                               .arg(missingFonts.join(QLatin1Char('\n'))));

    m_frame = std::make_unique<CMainFrame>();
    // main() has refused unknown options already; Qt has taken its own.
    const CommandLine line = parseCommandLine(arguments);
    const QStringList &files = line.files;
    if (line.splash)
        (new SplashWindow(m_frame.get()))->show();
    // Without a window manager "maximised" means nothing: fill the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_frame->setGeometry(screen->availableGeometry());
    m_frame->showMaximized();

    if (files.isEmpty())
        return m_frame->newScore() != nullptr;
    // As with a single file, the program ends when nothing could be opened
    // (the reason has been shown).
    bool opened = false;
    for (const QString &file : files)
        opened = m_frame->openScore(file) != nullptr || opened;
    return opened;
}

} // namespace melonta
