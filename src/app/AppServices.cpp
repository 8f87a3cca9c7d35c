#include "app/AppServices.h"

#include "app/AppSettings.h"
#include "app/ConfigDatabase.h"
#include "document/GlyphTables.h"
#include "input/InputState.h"
#include "input/KeyTranslationTable.h"
#include "output/InstalledFonts.h"

#include <QApplication>
#include <QByteArray>

namespace melonta {

AppTextSettings::AppTextSettings(const AppSettings &settings, const InputState *input)
    : m_settings(settings)
    , m_input(input)
{
}

bool AppTextSettings::showLineEnds() const { return m_settings.showCR() != 0; }
int AppTextSettings::lineSpacingPreset() const { return m_settings.rowCellType(); }
int AppTextSettings::lineSpacingValue() const { return m_settings.rowCellNum(); }

LogFont AppTextSettings::currentTextFont() const
{
    if (m_input)
        return m_input->textFormat();
    return InstalledFonts::makeDefaultFont(InstalledFonts::songTi(), 12);
}

LogFont AppPartSettings::defaultPartNoteFont() const { return m_settings.defaultPartNoteFont(); }
LogFont AppPartSettings::defaultPartTextFont() const { return m_settings.defaultPartTextFont(); }

int32_t AppPartSettings::defaultAnchorMode(int32_t kind) const { return m_settings.defaultAnchorMode(uint32_t(kind)); }

void AppPartSettings::setDefaultAnchorMode(int32_t kind, int32_t mode)
{
    m_settings.setDefaultAnchorMode(uint32_t(kind), mode);
}

void loadGlyphTables(GlyphTables &tables, const ConfigDatabase &database, const QString &unicodeIniPath)
{
    tables.clear();
    database.readMidiRows(tables.descriptorMap());
    database.readSymbolRows(tables.symbolMap());
    tables.setAttachedCodes(readAttachedCodesFile(unicodeIniPath));
}

void loadKeyboardMap(KeyTranslationTable &table, const ConfigDatabase &database)
{
    QByteArray blob(KeyTranslationTable::kBlobSize, '\0');
    int64_t copied = 0;
    if (!database.readBlob(AppSettings::section(), QStringLiteral("\\keyboard\\key1.ipt"), blob.data(), blob.size(),
                           &copied))
        copied = 0;
    blob.truncate(qsizetype(copied));
    table.loadKeyboardMap(blob);
}

void ApplicationBeeper::beep() { QApplication::beep(); }

RealServices::RealServices(AppSettings &settings, const GlyphTables &glyphs, const KeyboardMapLookup &keyboardMaps,
                           InstalledFonts &fonts, const TextMeasurer &measurer, Beeper &beeper, const InputState *input)
    : m_text(settings, input)
    , m_parts(settings)
{
    m_previousText
        = TextServices::installBaseline(TextServiceSet{&glyphs, &keyboardMaps, &m_text, &fonts, &measurer, &beeper});
    m_previousParts = PartSettings::install(&m_parts);
}

RealServices::~RealServices()
{
    PartSettings::install(m_previousParts);
    TextServices::restoreBaseline(m_previousText);
}

} // namespace melonta
