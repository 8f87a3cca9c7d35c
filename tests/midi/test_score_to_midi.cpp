// Converting notation cells into the sixteen timed lists: lengths and tempo
// arithmetic, emission order, accidentals, repeats, attached chord and grace
// notes, dropped channels and the closing rests.
#include "ConversionFixture.h"

#include "midi/MidiSchedule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace melonta;
using namespace melonta::testing;

namespace {

using Events = std::vector<std::pair<uint32_t, int32_t>>;

// One row per run: the tempo written into the cell, the cell's descriptor, and the time of the
// closing NoteOff, which must also equal the schedule's total. Times are in the player's units,
// where 500 is 50 ms.
struct LengthCase {
    int tempo;
    const char *descriptor;
    uint32_t end;
};

// Carries no state; each instantiated case builds its own fixture from the LengthCase row.
class NoteLength : public ::testing::TestWithParam<LengthCase> { };

TEST_P(NoteLength, endsAtTheTimeTheTempoGives)
{
    ConversionFixture f;
    const int cell = f.addCell(QString::fromLatin1(GetParam().descriptor));
    // The tempo field is a uint8_t, so every tempo in the table must fit in 0..255; 200 does.
    f.text.cell(cell).tempo = static_cast<uint8_t>(GetParam().tempo);
    const MidiSchedule s = f.build();
    const auto &list = s.channels[0];
    // A single "1" on octave 0 yields one NoteOn with key 61 at time 0, whatever the tempo.
    EXPECT_EQ(eventsOf(list, MidiKind::NoteOn), (Events{{0, 61}}));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back().kind, MidiKind::NoteOff);
    // The closing NoteOff belongs to no cell, so it carries cell -1.
    EXPECT_EQ(list.back().time, GetParam().end);
    EXPECT_EQ(list.back().cell, -1);
    EXPECT_EQ(s.totalTime(), GetParam().end);
}

// Worked rows: "100" at tempo 120 ends at 5000 (500 ms); at tempo 40, three times slower, it ends
// at 5000 × 120 / 40 = 15000. Tempo 0 gives the same 5000 as tempo 120.
INSTANTIATE_TEST_SUITE_P(Tempi, NoteLength,
                         ::testing::Values(LengthCase{120, "100", 5000}, LengthCase{40, "100", 15000},
                                           LengthCase{120, "106", 989}, LengthCase{0, "100", 5000},
                                           LengthCase{200, "10D", 48000}));

// The cell's transpose goes out as its own Transpose event, and the NoteOn keeps the untransposed
// key; MidiChannel adds the transpose when it performs the note.
TEST(ScoreToMidi, oneNoteEmitsTempoVolumeNoteAndLengthInThatOrder)
{
    ConversionFixture f;
    const int cell = f.addCell(QStringLiteral("1A0"));
    f.text.cell(cell).program = 40;
    f.text.cell(cell).transpose = -3;
    const MidiSchedule s = f.build();
    // At 5000 the closing rest sets Transpose and Program back to 0, because this cell changed
    // them. It repeats neither Tempo nor Volume, because the cell left those at 120 and 0x7F7F.
    const std::vector<TimedEvent> expected = {
        {0, MidiKind::Tempo, 120, cell},    {0, MidiKind::Volume, 0x7F7F, cell}, {0, MidiKind::Transpose, -3, cell},
        {0, MidiKind::Program, 40, cell},   {0, MidiKind::NoteOn, 73, cell},     {0, MidiKind::Length, 96, cell},
        {5000, MidiKind::Transpose, 0, -1}, {5000, MidiKind::Program, 0, -1},    {5000, MidiKind::NoteOff, 0, -1},
    };
    EXPECT_EQ(s.channels[0], expected);
}

// Cells 0 and 1 are eighths at the default tempo, 2500 each. Cell 2 sets tempo 60, so its quarter
// runs from 5000 to 5000 + 10000 = 15000.
TEST(ScoreToMidi, aTempoChangeStartsANewSegmentAtTheEndOfTheFirst)
{
    ConversionFixture f;
    f.addCells({QStringLiteral("101"), QStringLiteral("101"), QStringLiteral("300")});
    f.text.cell(2).tempo = 60;
    const MidiSchedule s = f.build();
    const auto &list = s.channels[0];
    EXPECT_EQ(eventsOf(list, MidiKind::Tempo), (Events{{0, 120}, {5000, 60}}));
    EXPECT_EQ(eventsOf(list, MidiKind::NoteOn), (Events{{0, 61}, {2500, 61}, {5000, 65}}));
    // The first note's end and the second segment's start are the same moment.
    EXPECT_EQ(eventsOf(list, MidiKind::NoteOff), (Events{{2500, 0}, {5000, 0}, {15000, 0}}));
}

// The "#" cell takes no time. Its accidental is sent just before the next NoteOn and then cleared
// to 0 right after it.
TEST(ScoreToMidi, sharpThenNoteRaisesOnlyThatNoteAndDoesNotSilenceTheOneBefore)
{
    ConversionFixture f;
    f.addCells({QStringLiteral("100"), QStringLiteral("#00"), QStringLiteral("500")});
    const MidiSchedule s = f.build();
    const auto &list = s.channels[0];
    // Only events that belong to a cell are kept; the closing rest's events carry cell -1.
    std::vector<std::pair<uint8_t, int32_t>> at5000;
    for (const TimedEvent &e : list)
        if (e.time == 5000 && e.cell >= 0)
            at5000.emplace_back(e.kind, e.value);
    EXPECT_EQ(
        at5000,
        (std::vector<std::pair<uint8_t, int32_t>>{
            {MidiKind::Accidental, 1}, {MidiKind::NoteOn, 68}, {MidiKind::Accidental, 0}, {MidiKind::Length, 96}}));
    // The whole list holds one NoteOff, the closing one at 10000, so neither the sharp nor the
    // second note adds a NoteOff at 5000.
    EXPECT_EQ(eventsOf(list, MidiKind::NoteOff), (Events{{10000, 0}}));
}

TEST(ScoreToMidi, repeatMarksPlayTheRecordedStretchAgain)
{
    ConversionFixture f;
    // "<" a b ">" c, then a second ">" repeats a b and what followed the first.
    f.addCells({QStringLiteral("<00"), QStringLiteral("100"), QStringLiteral("200"), QStringLiteral(">00"),
                QStringLiteral("300"), QStringLiteral(">00")});
    // Cells are indexed as follows: 0 is "<", 1 and 2 are the notes, 3 is the first ">", 4 is
    // "300" and 5 is the second ">". The repeat marks themselves sound nothing.
    const MidiSchedule s = f.build();
    const auto &list = s.channels[0];
    EXPECT_EQ(
        eventsOf(list, MidiKind::NoteOn),
        (Events{{0, 61}, {5000, 63}, {10000, 61}, {15000, 63}, {20000, 65}, {25000, 61}, {30000, 63}, {35000, 65}}));
    // The repeated events still name the cells they came from.
    std::vector<int> cells;
    for (const TimedEvent &e : list)
        if (e.kind == MidiKind::NoteOn)
            cells.push_back(e.cell);
    // The trace is 1, 2, then 1, 2 replayed by cell 3, then 4, then 1, 2, 4 replayed by cell 5,
    // each 5000 after the last.
    EXPECT_EQ(cells, (std::vector<int>{1, 2, 1, 2, 4, 1, 2, 4}));
}

// Channel indices run 0..15, so a cell on channel 16 adds nothing to any of the sixteen lists.
TEST(ScoreToMidi, eventsOnChannelSixteenOrAboveAreDropped)
{
    ConversionFixture f;
    f.addCells({QStringLiteral("100"), QStringLiteral(">00")});
    f.text.cell(0).channel = 16;
    f.text.cell(1).channel = 16;
    const MidiSchedule s = f.build();
    for (const auto &list : s.channels)
        EXPECT_TRUE(eventsOf(list, MidiKind::NoteOn).empty());
    // With every event dropped, no time passes, so the total stays 0.
    EXPECT_EQ(s.totalTime(), 0u);
}

// The cell has no descriptor and so no note of its own. Its channel 2 and tempo 60 still govern
// its parts, which makes each "…01" eighth last 5000 instead of 2500.
TEST(ScoreToMidi, partsOfADescriptorlessCellPlayWithItsAttributes)
{
    ConversionFixture f;
    const int cell = f.addCell(QString());
    f.text.cell(cell).channel = 2;
    f.text.cell(cell).tempo = 60;
    // The empty descriptor between the two grace notes plays nothing and takes no time: the second
    // grace note starts at 5000, not later.
    f.attach(cell, ScoreToMidi::kGracePartKind, {QStringLiteral("101"), QString(), QStringLiteral("201")});
    f.attach(cell, ScoreToMidi::kChordPartKind, {QStringLiteral("300"), QStringLiteral("500")});
    f.attach(cell, 1, {QStringLiteral("700")}); // other kinds play nothing
    const MidiSchedule s = f.build();
    const auto &list = s.channels[2];
    // Grace notes in turn with their own lengths, then the chord notes at once.
    EXPECT_EQ(eventsOf(list, MidiKind::NoteOn), (Events{{0, 61}, {5000, 63}, {10000, 65}, {10000, 68}}));
    // Chord notes add no time, so with nothing after them the closing NoteOff falls at 10000
    // together with the second grace note's NoteOff.
    EXPECT_EQ(eventsOf(list, MidiKind::NoteOff), (Events{{5000, 0}, {10000, 0}, {10000, 0}}));
    for (const TimedEvent &e : list)
        if (e.kind == MidiKind::NoteOn)
            EXPECT_EQ(e.cell, cell);
    // Nothing leaks onto channel 0, even though that is the fixture's default channel.
    EXPECT_EQ(eventsOf(s.channels[0], MidiKind::NoteOn), Events{});
}

TEST(ScoreToMidi, chordNotesSoundWithTheCellsNote)
{
    ConversionFixture f;
    const int cell = f.addCell(QStringLiteral("100"));
    f.attach(cell, ScoreToMidi::kChordPartKind, {QStringLiteral("301"), QStringLiteral("501")});
    const MidiSchedule s = f.build();
    const auto &list = s.channels[0];
    // The chord notes come before the cell's own note at the same time. The only NoteOff is at
    // 5000, after the cell's own quarter, so the chord adds no length.
    EXPECT_EQ(eventsOf(list, MidiKind::NoteOn), (Events{{0, 65}, {0, 68}, {0, 61}}));
    EXPECT_EQ(eventsOf(list, MidiKind::NoteOff), (Events{{5000, 0}}));
}

TEST(ScoreToMidi, aPartListedTwiceOnOneCellPlaysOnce)
{
    ConversionFixture f;
    const int cell = f.addCell(QStringLiteral("100"));
    f.attach(cell, ScoreToMidi::kGracePartKind, {QStringLiteral("201")});
    // Appending a copy of the first entry makes the same part appear twice on one cell.
    f.text.cell(cell).attachedParts.push_back(f.text.cell(cell).attachedParts.front());
    const MidiSchedule s = f.build();
    const auto &list = s.channels[0];
    // The grace eighth takes 0..2500 and pushes the cell's own note to 2500. Only one grace NoteOn
    // appears, so the duplicate entry is ignored.
    EXPECT_EQ(eventsOf(list, MidiKind::NoteOn), (Events{{0, 63}, {2500, 61}}));
}

TEST(ScoreToMidi, textCellsAreSkippedWithTheirParts)
{
    ConversionFixture f;
    // The false argument creates a text cell rather than a notation cell. Neither the text cell
    // nor its grace part produces any event, so "300" starts at 0.
    const int text = f.addCell(QStringLiteral("100"), false);
    f.attach(text, ScoreToMidi::kGracePartKind, {QStringLiteral("201")});
    f.addCell(QStringLiteral("300"));
    const MidiSchedule s = f.build();
    const auto &list = s.channels[0];
    EXPECT_EQ(eventsOf(list, MidiKind::NoteOn), (Events{{0, 65}}));
}

TEST(ScoreToMidi, emptyRangeGivesSixteenListsEndingInANoteOffAtZero)
{
    ConversionFixture f;
    f.addCells({QStringLiteral("100"), QStringLiteral("200")});
    // The range {1, 0} begins past its end and so contains no cells.
    const MidiSchedule s = f.build({1, 0});
    for (const auto &list : s.channels) {
        // A fresh closing rest carries the default volume word, which differs
        // from the scheduler's starting word 0.
        const std::vector<TimedEvent> expected = {{0, MidiKind::Volume, 0x7F7F, -1}, {0, MidiKind::NoteOff, 0, -1}};
        EXPECT_EQ(list, expected);
    }
    EXPECT_EQ(s.totalTime(), 0u);
}

TEST(ScoreToMidi, rangeTakesOnlyItsCellsWithTimesFromZero)
{
    ConversionFixture f;
    f.addCells({QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300"), QStringLiteral("400")});
    // The range that selectedCells derives from this caret and anchor yields the cells holding
    // "200" and "300"; the first of them is moved back to time 0.
    f.text.setCaretAndAnchor(1, 2);
    const MidiSchedule s = f.build(ScoreToMidi::selectedCells(f.text));
    const auto &list = s.channels[0];
    EXPECT_EQ(eventsOf(list, MidiKind::NoteOn), (Events{{0, 63}, {5000, 65}}));
}

TEST(ScoreToMidi, dotsAndDashesLetTimePassAndClearAPendingAccidental)
{
    ConversionFixture f;
    f.addCells({QStringLiteral("100"), QStringLiteral("b00"), QStringLiteral("-00"), QStringLiteral(".01")});
    const MidiSchedule s = f.build();
    const auto &list = s.channels[0];
    // The flat is pending at 5000, and the dash that follows clears it with a 0 at the same
    // moment, without any note being played.
    EXPECT_EQ(eventsOf(list, MidiKind::Accidental), (Events{{5000, -1}, {5000, 0}}));
    EXPECT_EQ(eventsOf(list, MidiKind::Extension), (Events{{5000, 0}, {10000, 0}}));
    // 5000 for "100", 5000 for "-00" and 2500 for ".01" add up to 12500. The single NoteOff shows
    // that both marks prolong the note instead of ending it.
    EXPECT_EQ(eventsOf(list, MidiKind::NoteOff), (Events{{12500, 0}}));
}

TEST(MidiSchedule, jsonHoldsSixteenListsAndTheTotal)
{
    ConversionFixture f;
    f.addCell(QStringLiteral("100"));
    const MidiSchedule s = f.build();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(s.toJson(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray channels = doc.object().value(QStringLiteral("channels")).toArray();
    ASSERT_EQ(channels.size(), 16);
    EXPECT_EQ(doc.object().value(QStringLiteral("total")).toInt(), 5000);
    const QJsonArray first = channels[0].toArray();
    // Each event is written as an array in TimedEvent's field order: time, kind, value, cell. The
    // third event is the note 61 of cell 0.
    EXPECT_EQ(first[2].toArray(), (QJsonArray{0, 1, 61, 0}));
    // The closing event's cell of -1 is written as JSON null.
    EXPECT_TRUE(first.last().toArray()[3].isNull());
    // An untouched channel holds only the closing Volume and NoteOff, like the lists of an empty
    // range.
    EXPECT_EQ(channels[15].toArray().size(), 2);
}

} // namespace
