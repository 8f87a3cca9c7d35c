#pragma once
// Connects the open interfaces of the text engine and the parts to the
// program's real objects: glyph tables, installed fonts, settings, the input
// state and the stored keyboard map. ProgramServices builds these objects
// and installs them through RealServices once the application object exists.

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
// input state (the font of plain text). Without an input state plain text
// uses the default text font.
class AppTextSettings final : public TextSettings {
public:
    explicit AppTextSettings(const AppSettings &settings, const InputState *input = nullptr);
    void setInputState(const InputState *input) { m_input = input; }

    bool showLineEnds() const override;
    int lineSpacingPreset() const override;
    int lineSpacingValue() const override;
    LogFont currentTextFont() const override;

private:
    const AppSettings &m_settings;
    const InputState *m_input;
};

// PartSettings over AppSettings: the default part fonts and the remembered
// anchor modes ("BOX%.8X" rows).
class AppPartSettings final : public PartSettings {
public:
    explicit AppPartSettings(AppSettings &settings)
        : m_settings(settings)
    {
    }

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

// A refused editing key rings the desktop's bell.
class ApplicationBeeper final : public Beeper {
public:
    void beep() override;
};

// Installs glyph tables, keyboard maps, installed fonts, settings (with the
// program's input state, when there is one), measuring, the beep and part
// settings as the process-wide services for its lifetime, and puts back what
// was installed before when it goes. The objects must outlive it.
class RealServices final {
public:
    RealServices(AppSettings &settings, const GlyphTables &glyphs, const KeyboardMapLookup &keyboardMaps,
                 InstalledFonts &fonts, const TextMeasurer &measurer, Beeper &beeper,
                 const InputState *input = nullptr);
    ~RealServices();
    RealServices(const RealServices &) = delete;
    RealServices &operator=(const RealServices &) = delete;

private:
    AppTextSettings m_text;
    AppPartSettings m_parts;
    TextServiceSet m_previousText;
    PartSettings *m_previousParts;
};

} // namespace melonta
