#include "document/ScoreText.h"
#include "document/TextServices.h"

#include <array>

// Smart regrouping: after a note is typed, the run of notes just before the
// caret is given the durations of a standard beat subdivision by re-mapping
// each note through the keyboard map of the wanted duration mode.

namespace melonta {
namespace {

constexpr int kCounterSlots = 10;

// One counter per group length, shared by every text of the process; even
// and odd values choose between the two subdivisions of a length.
std::array<int, kCounterSlots> &regroupCounters()
{
    static std::array<int, kCounterSlots> counters{};
    return counters;
}

// A group holds only what a beat is divided into: notes, rests, dashes and
// dots by their note descriptors (a percussion beat "X"/"x" counts as a
// note). Anything else (a bar line, a repeat sign, an accidental, a glyph
// without descriptor) ends the group as a space does, so "35/" typed without
// a space is two eighths, as "35 /" is.
bool endsGroup(const ScoreCell &cell)
{
    if (!cell.isNotation())
        return true;
    const uint16_t glyph = cell.glyph();
    switch (glyph) {
    case GlyphCode::LineEnd:
    case GlyphCode::DistributedLineEnd:
    case GlyphCode::Space:
    case GlyphCode::GroupBreak:
    case GlyphCode::RowHeightless:
        return true;
    case GlyphCode::Dot:
        return false; // the plain dot has its own rule inside a group
    default:
        break;
    }
    const QString descriptor = TextServices::glyphs().noteDescriptor(glyph);
    if (descriptor.size() < 3)
        return true;
    const char16_t symbol = descriptor.at(0).unicode();
    const bool degreeOrRest = symbol >= u'0' && symbol <= u'7';
    return !(degreeOrRest || symbol == u'-' || symbol == u'.' || symbol == u'X' || symbol == u'x');
}

// Duration modes of the keyboard maps.
constexpr int kQuarter = 0;
constexpr int kEighth = 1;
constexpr int kSixteenth = 2;
constexpr int kThirtySecond = 3;

} // namespace

int ScoreText::regroupCounter(int groupLength)
{
    if (groupLength < 0 || groupLength >= kCounterSlots)
        return 0;
    return regroupCounters()[static_cast<size_t>(groupLength)];
}

void ScoreText::resetRegroupCounters() { regroupCounters().fill(0); }

bool ScoreText::smartRegroup(SmartInput smart, bool cycle)
{
    if (smart != SmartInput::On)
        return false;
    if (m_caret < 0 || m_caret >= cellCount())
        return false;

    const int t = m_caret;
    int n = at(t).column;
    int a = t;
    while (a > 0 && n > 1 && !endsGroup(at(a - 1))) {
        --a;
        --n;
    }
    const int length = t - a;

    if (cycle && length < kCounterSlots)
        ++regroupCounters()[static_cast<size_t>(length)];
    const bool even = regroupCounter(length) % 2 == 0;
    auto isDot = [this](int index) { return at(index).glyph() == GlyphCode::Dot; };

    const int savedCaret = m_caret;
    const int savedAnchor = m_anchor;
    // The selection serves as the range apply-format works on.
    auto setMode = [this](int mode, int first, int end) { setModeOnRange(mode, first, end); };

    bool done = true;
    switch (length) {
    case 1:
        setMode(kQuarter, a, t);
        break;
    case 2:
        setMode(kEighth, a, t);
        break;
    case 3:
        if (isDot(a + 1)) {
            if (even) {
                setMode(kEighth, a, a + 1);
                setMode(kSixteenth, a + 2, t);
            } else {
                setMode(kQuarter, a, t);
                setMode(kEighth, t - 1, t);
            }
        } else if (even) {
            setMode(kEighth, a, a + 1);
            setMode(kSixteenth, a + 1, t);
        } else {
            setMode(kSixteenth, a, t - 1);
            setMode(kEighth, a + 2, t);
        }
        break;
    case 4:
        if (isDot(a + 1)) {
            setMode(kQuarter, a, t);
            setMode(kSixteenth, a + 2, t);
        } else if (even) {
            setMode(kSixteenth, a, t);
        } else {
            setMode(kEighth, a, a + 1);
            setMode(kSixteenth, a + 1, a + 2);
            setMode(kThirtySecond, a + 2, t);
        }
        break;
    case 5: {
        // The dot is looked for before the first re-map changes its glyph.
        int first = even ? a : a + 1;
        int end = first + 3;
        for (int k = 1; k <= 3; ++k) {
            if (isDot(a + k)) {
                first = a + k + 1;
                end = first + 1;
                break;
            }
        }
        setMode(kSixteenth, a, t);
        setMode(kThirtySecond, first, end);
        break;
    }
    case 6:
        setMode(kThirtySecond, a, t);
        setMode(kSixteenth, a + 4, t);
        break;
    default:
        done = false;
        break;
    }

    m_caret = savedCaret;
    m_anchor = savedAnchor;
    if (done && !m_cells.empty())
        m_caretPosition = QPoint(at(m_caret).box.left, at(m_caret).box.top);
    return done;
}

void ScoreText::setModeOnRange(int mode, int first, int end)
{
    m_anchor = first;
    m_caret = end;
    LogFont unused;
    applyFormatToSelection(unused, 0, FormatFlag::InputMode, mode);
}

} // namespace melonta
