#pragma once
// What reading, drawing and typing a score needs from beside the program, set
// up in one place for the editor, the headless commands and the tools: the
// notation fonts registered, the glyph tables, keyboard map and settings
// loaded, and every text and part service installed until destruction. A
// service left out is an error here, at start, not a silent default later.

#include "app/AppServices.h"
#include "document/GlyphTables.h"
#include "document/QtTextMeasurer.h"
#include "input/KeyTranslationTable.h"
#include "output/InstalledFonts.h"

#include <QStringList>
#include <memory>

namespace melonta {

class InputState;

class ProgramServices {
public:
    // The editor counts its start, writes settings and beeps; batch runs
    // (headless conversion, tools) only read settings and stay silent.
    enum class Mode { Editor, Batch };

    explicit ProgramServices(Mode mode);
    ~ProgramServices();
    ProgramServices(const ProgramServices &) = delete;
    ProgramServices &operator=(const ProgramServices &) = delete;

    Mode mode() const { return m_mode; }
    // The notation font files that could not be loaded; the caller tells the
    // user in its own way (message box or stderr).
    const QStringList &missingFontFiles() const { return m_missingFonts; }
    // The stored keyboard map; the main frame edits it in place.
    KeyTranslationTable &keyTable() { return m_keys; }
    const GlyphTables &glyphTables() const { return m_glyphs; }

    // Registers Melonta.ttf, Melonta1.ttf and Melonta2.ttf from `directory`;
    // answers the files that could not be loaded.
    static QStringList registerNotationFonts(const QString &directory);

private:
    class SilentBeeper final : public Beeper {
    public:
        void beep() override { }
    };

    Mode m_mode;
    QStringList m_missingFonts;
    GlyphTables m_glyphs;
    KeyTranslationTable m_keys;
    InstalledFonts m_fonts;
    QtTextMeasurer m_measurer;
    std::unique_ptr<Beeper> m_beeper;
    std::unique_ptr<RealServices> m_installed;
};

} // namespace melonta
