#pragma once
// A small text of notation cells with a fake descriptor table: glyph
// 0x9000 + c has the descriptor given for c, so a test writes its score as
// a list of descriptor strings.

#include "FakeTextServices.h"

#include "document/LogFont.h"
#include "document/ScoreText.h"
#include "midi/ScoreToMidi.h"
#include "parts/ScorePart.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace melonta::testing {

class ConversionFixture {
public:
    // Appends one notation cell whose glyph has `descriptor` (empty: none).
    int addCell(const QString &descriptor, bool notation = true)
    {
        const auto glyph = static_cast<uint16_t>(0x9000 + m_next++);
        if (!descriptor.isEmpty())
            glyphs.descriptors[glyph] = descriptor;
        LogFont font = LogFont::notationDefault();
        if (!notation)
            font.setFaceName(QStringLiteral("宋体"));
        text.insertCode(glyph, &font, 0);
        return text.caret() - 1;
    }
    void addCells(const QStringList &descriptors)
    {
        for (const QString &d : descriptors)
            addCell(d);
    }
    // A part of `kind` whose characters have the descriptors, attached to cell.
    void attach(int cell, int32_t kind, const QStringList &descriptors)
    {
        ScorePart &part = m_parts.emplace_back();
        part.kind = kind;
        for (const QString &d : descriptors) {
            const auto glyph = static_cast<uint16_t>(0x9000 + m_next++);
            if (!d.isEmpty())
                glyphs.descriptors[glyph] = d;
            part.text.append(QChar(glyph));
        }
        text.cell(cell).attachedParts.push_back(&part);
    }
    MidiSchedule build(ScoreToMidi::CellRange range)
    {
        ScheduleBuilder builder;
        ScoreToMidi::collect(text, range, glyphs, builder);
        return builder.finish();
    }
    MidiSchedule build() { return build(ScoreToMidi::allCells(text)); }

    FakeGlyphs glyphs;
    ScoreText text;

private:
    int m_next = 0;
    std::deque<ScorePart> m_parts;
};

// The events of one kind on a list, as (time, value) pairs.
inline std::vector<std::pair<uint32_t, int32_t>> eventsOf(const std::vector<TimedEvent> &list, uint8_t kind)
{
    std::vector<std::pair<uint32_t, int32_t>> out;
    for (const TimedEvent &e : list)
        if (e.kind == kind)
            out.emplace_back(e.time, e.value);
    return out;
}

} // namespace melonta::testing
