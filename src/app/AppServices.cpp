#include "app/AppServices.h"

#include "app/AppSettings.h"
#include "app/ConfigDatabase.h"
#include "document/GlyphTables.h"
#include "input/InputState.h"
#include "input/KeyTranslationTable.h"
#include "output/InstalledFonts.h"

#include <QByteArray>

#include <memory>

namespace melonta {

AppTextSettings::AppTextSettings(const AppSettings &settings, const InputState *input)
    : m_settings(settings), m_input(input)
{
}

bool AppTextSettings::showLineEnds() const { return m_settings.showCR() != 0; }
int AppTextSettings::lineSpacingPreset() const { return m_settings.rowCellType(); }
int AppTextSettings::lineSpacingValue() const { return m_settings.rowCellNum(); }
bool AppTextSettings::smartInput() const { return m_input && m_input->smartInput(); }

LogFont AppTextSettings::currentTextFont() const
{
    if (m_input)
        return m_input->textFormat();
    return InstalledFonts::makeDefaultFont(InstalledFonts::songTi(), 12);
}

LogFont AppPartSettings::defaultPartNoteFont() const { return m_settings.defaultPartNoteFont(); }
LogFont AppPartSettings::defaultPartTextFont() const { return m_settings.defaultPartTextFont(); }

int32_t AppPartSettings::defaultAnchorMode(int32_t kind) const
{
    return m_settings.defaultAnchorMode(uint32_t(kind));
}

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
    if (!database.readBlob(AppSettings::section(), QStringLiteral("\\keyboard\\key1.ipt"), blob.data(),
                           blob.size(), &copied))
        copied = 0;
    blob.truncate(qsizetype(copied));
    table.loadKeyboardMap(blob);
}

namespace {

struct InstalledAdapters {
    std::unique_ptr<AppTextSettings> text;
    std::unique_ptr<AppPartSettings> parts;
};

InstalledAdapters &adapters()
{
    static InstalledAdapters a;
    return a;
}

} // namespace

void installRealServices(AppSettings &settings, GlyphTables &glyphs, InstalledFonts &fonts)
{
    InstalledAdapters &a = adapters();
    a.text = std::make_unique<AppTextSettings>(settings, &InputState::instance());
    a.parts = std::make_unique<AppPartSettings>(settings);
    TextServices::setGlyphs(&glyphs);
    TextServices::setFonts(&fonts);
    TextServices::setSettings(a.text.get());
    PartSettings::install(a.parts.get());
}

void uninstallRealServices()
{
    TextServices::setGlyphs(nullptr);
    TextServices::setFonts(nullptr);
    TextServices::setSettings(nullptr);
    PartSettings::install(nullptr);
    InstalledAdapters &a = adapters();
    a.text.reset();
    a.parts.reset();
}

} // namespace melonta
