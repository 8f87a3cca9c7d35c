#include "app/CMelontaApp.h"

#include "app/AppServices.h"
#include "app/AppSettings.h"
#include "app/CMainFrame.h"
#include "app/ConfigDatabase.h"
#include "app/DataDirectory.h"
#include "app/MessageBoxSink.h"
#include "app/SingleInstanceGuard.h"
#include "app/SplashWindow.h"
#include "document/GlyphTables.h"
#include "document/UserMessages.h"
#include "output/InstalledFonts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>

namespace melonta {

CMelontaApp::CMelontaApp() = default;

CMelontaApp::~CMelontaApp()
{
    m_frame.reset();
    uninstallRealServices();
    UserMessages::setSink(nullptr);
}

QStringList CMelontaApp::registerNotationFonts(const QString &directory)
{
    QStringList missing;
    for (const char *name : {"Melonta.ttf", "Melonta1.ttf", "Melonta2.ttf"}) {
        const QString path = QDir(directory).filePath(QString::fromLatin1(name));
        if (!QFileInfo::exists(path) || QFontDatabase::addApplicationFont(path) < 0)
            missing << path;
    }
    return missing;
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

    const QString dataDir = DataDirectory::programDataDir();
    const QStringList missingFonts = registerNotationFonts(dataDir);
    if (!missingFonts.isEmpty())
        UserMessages::show(QStringLiteral("找不到简谱字体文件：\n%1\n音符将无法正确显示，请重新安装本程序。")
                               .arg(missingFonts.join(QLatin1Char('\n'))));

    m_glyphs = std::make_unique<GlyphTables>();
    loadGlyphTables(*m_glyphs, ConfigDatabase::instance(), DataDirectory::filePath(QStringLiteral("unicode.ini")));
    m_fonts = std::make_unique<InstalledFonts>();
    AppSettings &settings = AppSettings::instance();
    settings.load();
    installRealServices(settings, *m_glyphs, *m_fonts);

    m_frame = std::make_unique<CMainFrame>();
    bool splash = true;
    QStringList files;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--no-splash"))
            splash = false;
        else if (!argument.startsWith(QLatin1String("--")))
            files << argument;
    }
    if (splash)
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
