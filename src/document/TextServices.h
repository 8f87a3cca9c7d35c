#pragma once
// The questions the notation text asks of the rest of the program: what a
// glyph code means (glyph tables), what a note-input key produces (keyboard
// map), settings, installed fonts, measuring and the beep. The text reaches
// them through these small interfaces so it can be tested without the
// database, the fonts or a window; each entry point (editor, headless
// commands, tools, tests) installs a complete set before any text is made.

#include "document/LogFont.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace melonta {

class GlyphLookup {
public:
    virtual ~GlyphLookup() = default;
    // Attached codes join the cell before them instead of making a cell.
    virtual bool isAttached(uint32_t glyphCode) const = 0;
    // The note descriptor of a glyph code, empty when it has none.
    virtual QString noteDescriptor(uint16_t glyphCode) const = 0;
};

class KeyboardMapLookup {
public:
    virtual ~KeyboardMapLookup() = default;
    // The code word keyboard map `mode` (0 quarter .. 4 sixty-fourth) gives
    // for the 7-bit key `key`; 0 when the map has no entry.
    virtual uint32_t entry(int mode, int key) const = 0;
};

class TextSettings {
public:
    virtual ~TextSettings() = default;
    virtual bool showLineEnds() const = 0; // ShowCR
    virtual int lineSpacingPreset() const = 0; // RowCellType
    virtual int lineSpacingValue() const = 0; // RowCellNum
    virtual LogFont currentTextFont() const = 0; // the main frame's font for plain text
};

class FontAvailability {
public:
    virtual ~FontAvailability() = default;
    virtual bool isInstalled(const QString &face) const = 0;
    // Tells the user once per face (until forgetReported) that it is replaced.
    virtual void reportMissing(const QString &face) = 0;
    virtual void forgetReported() = 0;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Extent of a single line of text in layout units (one unit per pixel).
    virtual QSize measure(const LogFont &font, const QString &text) const = 0;
    virtual int averageCharWidth(const LogFont &font) const = 0;
};

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

// One of each service. The registry does not own them.
struct TextServiceSet {
    const GlyphLookup *glyphs = nullptr;
    const KeyboardMapLookup *keyboardMaps = nullptr;
    const TextSettings *settings = nullptr;
    FontAvailability *fonts = nullptr;
    const TextMeasurer *measurer = nullptr;
    Beeper *beeper = nullptr;

    // Names of the slots left empty.
    QStringList missing() const;
};

// Process-wide registry of the services above, in two layers: the baseline
// an entry point installs once (complete, or installing fails), and
// per-slot overrides that tests and tools set for a while and clear with
// nullptr. There are no built-in defaults: asking for a service before any
// baseline is installed is a programming error and stops the program with a
// message naming the service.
class TextServices {
public:
    static const GlyphLookup &glyphs();
    static const KeyboardMapLookup &keyboardMaps();
    static const TextSettings &settings();
    static FontAvailability &fonts();
    static const TextMeasurer &measurer();
    static Beeper &beeper();

    // Installs a complete set as the baseline and clears every override;
    // answers the baseline it replaces (empty at first). Throws
    // std::invalid_argument naming the missing services when `set` is not
    // complete, leaving the registry as it was.
    static TextServiceSet installBaseline(const TextServiceSet &set);
    // Puts back a baseline answered by installBaseline (which may be empty:
    // no services at all).
    static void restoreBaseline(const TextServiceSet &previous);
    static bool hasBaseline();

    // Overrides of one slot; nullptr returns the slot to the baseline.
    static void setGlyphs(const GlyphLookup *glyphs);
    static void setKeyboardMaps(const KeyboardMapLookup *maps);
    static void setSettings(const TextSettings *settings);
    static void setFonts(FontAvailability *fonts);
    static void setMeasurer(const TextMeasurer *measurer);
    static void setBeeper(Beeper *beeper);
};

// Installs a baseline for its lifetime and puts the previous one back.
class ScopedTextServices {
public:
    explicit ScopedTextServices(const TextServiceSet &set)
        : m_previous(TextServices::installBaseline(set))
    {
    }
    ~ScopedTextServices() { TextServices::restoreBaseline(m_previous); }
    ScopedTextServices(const ScopedTextServices &) = delete;
    ScopedTextServices &operator=(const ScopedTextServices &) = delete;

private:
    TextServiceSet m_previous;
};

} // namespace melonta
