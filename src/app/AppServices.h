#pragma once
// Connects the open interfaces of the text engine and the parts to the
// program's real objects: glyph tables, installed fonts, settings, the input
// state and the stored keyboard map. The editor and the headless commands
// call installRealServices() once the application object exists.

#include "document/TextServices.h"
#include "parts/PartSettings.h"

namespace melonta {

class AppSettings;
class ConfigDatabase;
class GlyphTables;
class InputState;
class InstalledFonts;
class KeyTranslationTable;

// TextSettings over AppSettings (ShowCR, RowCellType, RowCellNum) and the
// input state (smart input, the font of plain text). Without an input state
// smart input is off and plain text uses the default text font.
class AppTextSettings final : public TextSettings {
public:
    explicit AppTextSettings(const AppSettings &settings, const InputState *input = nullptr);
    void setInputState(const InputState *input) { m_input = input; }

    bool showLineEnds() const override;
    int lineSpacingPreset() const override;
    int lineSpacingValue() const override;
    bool smartInput() const override;
    LogFont currentTextFont() const override;

private:
    const AppSettings &m_settings;
    const InputState *m_input;
};

// PartSettings over AppSettings: the default part fonts and the remembered
// anchor modes ("BOX%.8X" rows).
class AppPartSettings final : public PartSettings {
public:
    explicit AppPartSettings(AppSettings &settings) : m_settings(settings) {}

    LogFont defaultPartNoteFont() const override;
    LogFont defaultPartTextFont() const override;
    int32_t defaultAnchorMode(int32_t kind) const override;
    void setDefaultAnchorMode(int32_t kind, int32_t mode) override;

private:
    AppSettings &m_settings;
};

// Fills the tables from tb_midi, tb_symbol and "unicode.ini" (a missing file
// gives the attached set {0}; database errors are reported by the database).
void loadGlyphTables(GlyphTables &tables, const ConfigDatabase &database, const QString &unicodeIniPath);

// The stored keyboard map ("\keyboard\key1.ipt", at most 2540 bytes) into
// the key translation table; no row or a read error gives an empty map.
void loadKeyboardMap(KeyTranslationTable &table, const ConfigDatabase &database);

// Installs glyph tables, installed fonts, settings (with the program's input
// state) and part settings as the process-wide services. The objects must
// outlive their use; uninstallRealServices() restores the defaults.
void installRealServices(AppSettings &settings, GlyphTables &glyphs, InstalledFonts &fonts);
void uninstallRealServices();

} // namespace melonta
