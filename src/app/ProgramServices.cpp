#include "app/ProgramServices.h"

#include "app/AppServices.h"
#include "app/AppSettings.h"
#include "app/ConfigDatabase.h"
#include "app/DataDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace melonta {

ProgramServices::ProgramServices()
{
    m_missingFonts = registerNotationFonts(DataDirectory::programDataDir());
    loadGlyphTables(m_glyphs, ConfigDatabase::instance(), DataDirectory::filePath(QStringLiteral("unicode.ini")));
    AppSettings &settings = AppSettings::instance();
    settings.load();
    installRealServices(settings, m_glyphs, m_fonts);
}

ProgramServices::~ProgramServices() { uninstallRealServices(); }

QStringList ProgramServices::registerNotationFonts(const QString &directory)
{
    QStringList missing;
    for (const char *name : {"Melonta.ttf", "Melonta1.ttf", "Melonta2.ttf"}) {
        const QString path = QDir(directory).filePath(QString::fromLatin1(name));
        if (!QFileInfo::exists(path) || QFontDatabase::addApplicationFont(path) < 0)
            missing << path;
    }
    return missing;
}

} // namespace melonta
