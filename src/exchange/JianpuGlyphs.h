#pragma once
// Which glyph codes stand for the notes, dashes, dots, accidentals and bar
// lines of jianpu, learnt from the installed keyboard map and note
// descriptors rather than built in: reading a score asks what a glyph is,
// writing one asks which code word types a given note. A note the keyboard
// cannot type (three octave dots) is found among the descriptor table's
// glyphs, taking the one numbered nearest to its typed relatives.

#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

namespace melonta {

class GlyphLookup;
class KeyboardMapLookup;

namespace exchange {

enum class BarGlyph { Single, Double, Final, Dashed, RepeatStart, RepeatEnd };

class JianpuGlyphs {
public:
    JianpuGlyphs(const GlyphLookup &glyphs, const KeyboardMapLookup &maps);
    // From the services the program (or the test) installed.
    static JianpuGlyphs fromServices();

    // The bar line a glyph draws, if it is one of the glyphs the keys
    // "/", "?", "|", "\", "[" and "]" type.
    std::optional<BarGlyph> barOf(uint16_t glyph) const;

    // Code words for writing; 0 when the glyph set has none. `underlines`
    // is the duration index 0 (quarter) .. 4 (sixty-fourth); `octave` -3..3.
    uint32_t note(int degree, int octave, int underlines) const; // degree 0: rest
    uint32_t dash(int underlines) const;
    // The dot that adds `ticks` (48, 24, 12 or 6).
    uint32_t dot(int ticks) const;
    // The sharp and flat typed in the duration mode of `underlines`: in the
    // shorter modes they carry the underlines, so a beam runs on under them.
    uint32_t sharp(int underlines) const { return signIn(m_sharps, underlines); }
    uint32_t flat(int underlines) const { return signIn(m_flats, underlines); }
    uint32_t bar(BarGlyph kind) const;
    // The space of the duration mode, which ends a beam of underlines.
    uint32_t space(int underlines) const;

private:
    static QString keyOf(char16_t symbol, int octave, int ticks);
    uint32_t find(const QString &key, const QString &relativeKey) const;

    const GlyphLookup &m_glyphs;
    QHash<QString, uint32_t> m_typed; // normalised descriptor -> code word
    QHash<QString, QList<uint16_t>> m_tableGlyphs; // every glyph of the descriptor table, when readable
    QHash<uint16_t, BarGlyph> m_bars;
    QHash<int, uint32_t> m_barCodes;
    static uint32_t signIn(const uint32_t (&signs)[5], int underlines);

    uint32_t m_sharps[5] = {};
    uint32_t m_flats[5] = {};
    uint32_t m_spaces[5] = {32, 32, 32, 32, 32};
};

} // namespace exchange
} // namespace melonta
