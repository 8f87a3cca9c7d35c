#include "exchange/JianpuGlyphs.h"

#include "document/GlyphTables.h"
#include "document/NoteDescriptor.h"
#include "document/ScoreCell.h"
#include "document/TextServices.h"

#include <algorithm>
#include <cstdlib>

namespace melonta::exchange {
namespace {

constexpr int kModes = 5;
constexpr int kKeys = 128;
constexpr int kUnderlineTicks[kModes] = {96, 48, 24, 12, 6};

// The keys that type bar lines in every duration mode.
struct BarKey {
    char key;
    BarGlyph kind;
};
constexpr BarKey kBarKeys[] = {{'/', BarGlyph::Single},  {'?', BarGlyph::Double},      {'|', BarGlyph::Final},
                               {'\\', BarGlyph::Dashed}, {'[', BarGlyph::RepeatStart}, {']', BarGlyph::RepeatEnd}};

} // namespace

QString JianpuGlyphs::keyOf(char16_t symbol, int octave, int ticks)
{
    return QStringLiteral("%1/%2/%3").arg(QChar(symbol)).arg(octave).arg(ticks);
}

JianpuGlyphs::JianpuGlyphs(const GlyphLookup &glyphs, const KeyboardMapLookup &maps)
    : m_glyphs(glyphs)
{
    // Lower modes first, so the plain "." of the quarter mode wins.
    for (int mode = 0; mode < kModes; ++mode) {
        for (int key = 1; key < kKeys; ++key) {
            const uint32_t word = maps.entry(mode, key);
            if (word == 0)
                continue;
            const uint16_t glyph = glyphOf(word);
            if (key == ' ')
                m_spaces[mode] = word;
            NoteDescriptor d;
            if (!d.apply(glyphs.noteDescriptor(glyph)))
                continue;
            const bool pitched = d.symbol >= u'0' && d.symbol <= u'7';
            const QString k = keyOf(d.symbol, pitched ? d.octave : 0, d.duration);
            if (!m_typed.contains(k))
                m_typed.insert(k, word);
            if (d.symbol == u'#' && m_sharps[mode] == 0)
                m_sharps[mode] = word;
            if ((d.symbol == u'b' || d.symbol == u'B') && m_flats[mode] == 0)
                m_flats[mode] = word;
        }
    }
    for (const BarKey &bar : kBarKeys) {
        const uint32_t word = maps.entry(0, bar.key);
        if (word == 0)
            continue;
        m_bars.insert(glyphOf(word), bar.kind);
        m_barCodes.insert(static_cast<int>(bar.kind), word);
    }
    if (const auto *tables = dynamic_cast<const GlyphTables *>(&glyphs)) {
        for (auto it = tables->descriptorMap().cbegin(); it != tables->descriptorMap().cend(); ++it) {
            bool ok = false;
            const uint32_t code = it.key().mid(1).toUInt(&ok, 16);
            if (!ok || code > 0xFFFF || glyphs.isAttached(code))
                continue;
            NoteDescriptor d;
            if (!d.apply(it.value()))
                continue;
            const bool pitched = d.symbol >= u'0' && d.symbol <= u'7';
            m_tableGlyphs[keyOf(d.symbol, pitched ? d.octave : 0, d.duration)].append(static_cast<uint16_t>(code));
        }
    }
}

uint32_t JianpuGlyphs::signIn(const uint32_t (&signs)[5], int underlines)
{
    // A mode without its own sign falls back to the nearest longer one.
    for (int mode = std::clamp(underlines, 0, kModes - 1); mode >= 0; --mode)
        if (signs[mode] != 0)
            return signs[mode];
    return 0;
}

JianpuGlyphs JianpuGlyphs::fromServices() { return JianpuGlyphs(TextServices::glyphs(), TextServices::keyboardMaps()); }

std::optional<BarGlyph> JianpuGlyphs::barOf(uint16_t glyph) const
{
    const auto it = m_bars.constFind(glyph);
    if (it == m_bars.cend())
        return std::nullopt;
    return *it;
}

uint32_t JianpuGlyphs::find(const QString &key, const QString &relativeKey) const
{
    if (const auto it = m_typed.constFind(key); it != m_typed.cend())
        return *it;
    const auto candidates = m_tableGlyphs.constFind(key);
    if (candidates == m_tableGlyphs.cend() || candidates->isEmpty())
        return 0;
    // Among glyphs with the same meaning, the one numbered nearest to its
    // typed relative belongs to the same family of shapes.
    const long reference = static_cast<long>(glyphOf(m_typed.value(relativeKey, 0)));
    uint16_t best = candidates->first();
    for (uint16_t code : *candidates)
        if (std::labs(static_cast<long>(code) - reference) < std::labs(static_cast<long>(best) - reference))
            best = code;
    return best;
}

uint32_t JianpuGlyphs::note(int degree, int octave, int underlines) const
{
    if (underlines < 0 || underlines >= kModes || degree < 0 || degree > 7 || octave < -3 || octave > 3)
        return 0;
    const auto symbol = static_cast<char16_t>(u'0' + degree);
    const int ticks = kUnderlineTicks[underlines];
    return find(keyOf(symbol, octave, ticks), keyOf(symbol, 0, ticks));
}

uint32_t JianpuGlyphs::dash(int underlines) const
{
    if (underlines < 0 || underlines >= kModes)
        return 0;
    return find(keyOf(u'-', 0, kUnderlineTicks[underlines]), QString());
}

uint32_t JianpuGlyphs::dot(int ticks) const { return find(keyOf(u'.', 0, ticks), QString()); }

uint32_t JianpuGlyphs::bar(BarGlyph kind) const { return m_barCodes.value(static_cast<int>(kind), 0); }

uint32_t JianpuGlyphs::space(int underlines) const
{
    return m_spaces[underlines >= 0 && underlines < kModes ? underlines : 0];
}

} // namespace melonta::exchange
