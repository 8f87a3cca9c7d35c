#include "app/ProgramServices.h"

#include "app/AppSettings.h"
#include "app/ConfigDatabase.h"
#include "app/DataDirectory.h"
#include "input/InputState.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace melonta {

ProgramServices::ProgramServices(Mode mode)
    : m_mode(mode)
{
    m_missingFonts = registerNotationFonts(DataDirectory::programDataDir());
    const ConfigDatabase &database = ConfigDatabase::instance();
    loadGlyphTables(m_glyphs, database, DataDirectory::filePath(QStringLiteral("unicode.ini")));
    // The keyboard map is part of every run: the layout's distributing pass
    // joins underlined notes with the connector it names, so a score laid
    // out without it loses its beam joints.
    loadKeyboardMap(m_keys, database);
    AppSettings &settings = AppSettings::instance();
    const bool editor = mode == Mode::Editor;
    settings.load(editor ? AppSettings::Writes::Allowed : AppSettings::Writes::Never);
    if (editor)
        m_beeper = std::make_unique<ApplicationBeeper>();
    else
        m_beeper = std::make_unique<SilentBeeper>();
    m_installed = std::make_unique<RealServices>(settings, m_glyphs, m_keys, m_fonts, m_measurer, *m_beeper,
                                                 editor ? &InputState::instance() : nullptr);
}

ProgramServices::~ProgramServices() = default;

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
