#pragma once
// The questions the notation text asks of the rest of the program: what a
// glyph code means (glyph tables), what a note-input key produces (keyboard
// map), settings, installed fonts, measuring and the beep. The text reaches
// them through these small interfaces so it can be tested without the
// database, the fonts or a window; the application installs the real ones.

#include "document/LogFont.h"

#include <QSize>
#include <QString>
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
    virtual bool showLineEnds() const = 0;        // ShowCR
    virtual int lineSpacingPreset() const = 0;    // RowCellType
    virtual int lineSpacingValue() const = 0;     // RowCellNum
    virtual bool smartInput() const = 0;          // smart regrouping switched on
    virtual LogFont currentTextFont() const = 0;  // the main frame's font for plain text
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

// Process-wide registry of the services above. Every slot starts with a
// harmless default (no attached codes, no descriptors, empty keyboard maps,
// default settings, every font installed, QFontMetrics measuring, silent
// beep). The application and the tests install their own; the registry does
// not own what it is given.
class TextServices {
public:
    static const GlyphLookup &glyphs();
    static const KeyboardMapLookup &keyboardMaps();
    static const TextSettings &settings();
    static FontAvailability &fonts();
    static const TextMeasurer &measurer();
    static Beeper &beeper();

    // Passing nullptr restores the default.
    static void setGlyphs(const GlyphLookup *glyphs);
    static void setKeyboardMaps(const KeyboardMapLookup *maps);
    static void setSettings(const TextSettings *settings);
    static void setFonts(FontAvailability *fonts);
    static void setMeasurer(const TextMeasurer *measurer);
    static void setBeeper(Beeper *beeper);
};

} // namespace melonta
