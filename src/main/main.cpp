// melonta: the editor, or with --dump / --export a converter without a window.
#include "app/AppServices.h"
#include "app/AppSettings.h"
#include "app/ConfigDatabase.h"
#include "app/DataDirectory.h"
#include "app/EditorMain.h"
#include "document/GlyphTables.h"
#include "document/UserMessages.h"
#include "output/HeadlessCommand.h"
#include "output/InstalledFonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace {

// What reading and drawing a score needs from beside the program, set up
// as the editor sets it up: the notation fonts, the glyph tables, the
// installed font faces and the settings.
class ProgramServices final : public melonta::HeadlessServices {
public:
    ProgramServices()
    {
        const QString dataDir = melonta::DataDirectory::programDataDir();
        for (const char *name : {"Melonta.ttf", "Melonta1.ttf", "Melonta2.ttf"}) {
            const QString path = QDir(dataDir).filePath(QString::fromLatin1(name));
            if (!QFileInfo::exists(path) || QFontDatabase::addApplicationFont(path) < 0)
                melonta::UserMessages::show(QStringLiteral("找不到简谱字体文件：%1").arg(path));
        }
        melonta::loadGlyphTables(m_glyphs, melonta::ConfigDatabase::instance(),
                                 melonta::DataDirectory::filePath(QStringLiteral("unicode.ini")));
        melonta::AppSettings &settings = melonta::AppSettings::instance();
        settings.load();
        melonta::installRealServices(settings, m_glyphs, m_fonts);
    }
    ~ProgramServices() override { melonta::uninstallRealServices(); }

private:
    melonta::GlyphTables m_glyphs;
    melonta::InstalledFonts m_fonts;
};

std::unique_ptr<melonta::HeadlessServices> makeProgramServices()
{
    return std::make_unique<ProgramServices>();
}

} // namespace

int main(int argc, char **argv)
{
    if (melonta::isHeadlessCommand(argc, argv))
        return melonta::runHeadless(argc, argv, &makeProgramServices);
    return melonta::runEditor(argc, argv);
}
