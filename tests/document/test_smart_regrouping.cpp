// Smart regrouping: the run of notes before the caret takes the durations of
// a standard subdivision, re-mapped through the keyboard maps.
#include "FakeTextServices.h"
#include "TextTestHelpers.h"

#include "document/ScoreText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace melonta;
using melonta::testing::codeWordFor;
using melonta::testing::textFont;

namespace {

constexpr int kModes = 5;

// Map m gives key k the glyph 0x8000 + m * 0x100 + k, except that the dot
// key of map 0 gives the plain dot 46, as the quarter-note map does. The
// keys 0 to 7, "-" and "." give notes, rests, dashes and dots by their note
// descriptors; every other key a glyph without one.
uint16_t glyphFor(int mode, int key)
{
    if (mode == 0 && key == '.')
        return GlyphCode::Dot;
    return static_cast<uint16_t>(0x8000 + mode * 0x100 + key);
}

int modeOfGlyph(uint16_t glyph)
{
    if (glyph == GlyphCode::Dot)
        return 0;
    return (glyph - 0x8000) >> 8;
}

class SmartRegroupingTest : public ::testing::Test {
protected:
    SmartRegroupingTest()
    {
        for (int mode = 0; mode < kModes; ++mode) {
            for (int key = 33; key < 127; ++key)
                services.maps.set(mode, key, codeWordFor(mode, key, glyphFor(mode, key)));
            for (const char key : std::string("01234567-."))
                services.glyphs.descriptors[glyphFor(mode, key)]
                    = QString(QLatin1Char(key)) + QLatin1Char('0') + QString::number(key == '.' ? mode + 1 : mode);
        }
    }

    void typeNote(char key, int mode = 0)
    {
        text->typeCode(codeWordFor(mode, key, glyphFor(mode, key)), nullptr, 0, smart);
    }

    // Dots are typed from the quarter-note map: only its dot is the plain 46.
    void typeNotes(const std::string &keys, int mode = 0)
    {
        for (char key : keys)
            typeNote(key, key == '.' ? 0 : mode);
    }

    std::vector<int> modesOf(int first, int end) const
    {
        std::vector<int> modes;
        for (int i = first; i < end; ++i)
            modes.push_back(modeOfGlyph(text->cell(i).glyph()));
        return modes;
    }

    FakeTextServices services;
    SmartInput smart = SmartInput::Off; // the input state's smart switch
    std::unique_ptr<ScoreText> text = std::make_unique<ScoreText>();
};

struct TableCase {
    const char *notes;
    int cycles; // presses of Page Up before the check: odd makes the counter odd
    std::vector<int> expected;
};

TEST_F(SmartRegroupingTest, groupLengthsFollowTheSubdivisionTable)
{
    const TableCase cases[] = {
        {"1", 0, {0}},
        {"12", 0, {1, 1}},
        {"1.2", 0, {1, 0, 2}},
        {"1.2", 1, {0, 0, 1}},
        {"123", 0, {1, 2, 2}},
        {"123", 1, {2, 2, 1}},
        {"123", 2, {1, 2, 2}},
        {"1.23", 0, {0, 0, 2, 2}},
        {"1234", 0, {2, 2, 2, 2}},
        {"1234", 1, {1, 2, 3, 3}},
        {"1.234", 0, {2, 2, 3, 2, 2}},
        {"12.34", 0, {2, 2, 2, 3, 2}},
        {"123.4", 0, {2, 2, 2, 2, 3}},
        {"12345", 0, {3, 3, 3, 2, 2}},
        {"12345", 1, {2, 3, 3, 3, 2}},
        {"123456", 0, {3, 3, 3, 3, 2, 2}},
        {"1234567", 0, {4, 4, 4, 4, 4, 4, 4}}, // no row for seven notes: nothing changes
    };
    for (const TableCase &c : cases) {
        ScoreText::resetRegroupCounters();
        text = std::make_unique<ScoreText>();
        smart = SmartInput::Off;
        const std::string notes = c.notes;
        typeNotes(notes, 4); // typed as sixty-fourths so every change shows
        smart = SmartInput::On;
        bool done = true;
        if (c.cycles == 0)
            done = text->smartRegroup(smart, false);
        for (int i = 0; i < c.cycles; ++i)
            done = text->smartRegroup(smart, true);
        EXPECT_EQ(done, notes.size() <= 6) << c.notes;
        EXPECT_EQ(modesOf(0, static_cast<int>(notes.size())), c.expected)
            << c.notes << " after " << c.cycles << " cycles";
        EXPECT_EQ(text->caret(), static_cast<int>(notes.size())) << c.notes;
        EXPECT_EQ(text->anchor(), static_cast<int>(notes.size())) << c.notes;
    }
}

TEST_F(SmartRegroupingTest, typingRegroupsAndPageUpCyclesThreeNotes)
{
    smart = SmartInput::On;
    typeNotes("123");
    EXPECT_EQ(modesOf(0, 3), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(ScoreText::regroupCounter(3), 0);
    EXPECT_TRUE(text->smartRegroup(smart, true));
    EXPECT_EQ(ScoreText::regroupCounter(3), 1);
    EXPECT_EQ(modesOf(0, 3), (std::vector<int>{2, 2, 1}));
    // The re-map keeps the key and the original mode bits of the code word.
    EXPECT_EQ(text->cell(2).codeWord, codeWordFor(0, '3', glyphFor(1, '3')));
}

TEST_F(SmartRegroupingTest, countersAreSharedByAllTexts)
{
    smart = SmartInput::On;
    typeNotes("12");
    text->smartRegroup(smart, true);
    ScoreText other;
    EXPECT_EQ(ScoreText::regroupCounter(2), 1);
}

TEST_F(SmartRegroupingTest, nothingHappensWhileSmartInputIsOff)
{
    typeNotes("123", 4);
    EXPECT_FALSE(text->smartRegroup(smart, true));
    EXPECT_EQ(modesOf(0, 3), (std::vector<int>{4, 4, 4}));
    EXPECT_EQ(ScoreText::regroupCounter(3), 0);
}

TEST_F(SmartRegroupingTest, groupStopsAtBreaksBeforeTheNote)
{
    const LogFont plain = textFont();
    struct Case {
        const char *name;
        uint32_t breakCode;
        const LogFont *font;
    };
    const Case cases[] = {
        {"space", GlyphCode::Space, nullptr},
        {"line end", GlyphCode::LineEnd, nullptr},
        {"distributed line end", GlyphCode::DistributedLineEnd, nullptr},
        {"group break", GlyphCode::GroupBreak, nullptr},
        {"heightless glyph", GlyphCode::RowHeightless, nullptr},
        {"text cell", codeWordFor(4, '1', glyphFor(4, '1')), &plain},
    };
    for (const Case &c : cases) {
        text = std::make_unique<ScoreText>();
        smart = SmartInput::Off;
        typeNote('1', 4);
        text->typeCode(c.breakCode, c.font, 0);
        smart = SmartInput::On;
        typeNote('2', 4);
        EXPECT_EQ(modeOfGlyph(text->cell(0).glyph()), 4) << c.name;
        EXPECT_EQ(modeOfGlyph(text->cell(2).glyph()), 0) << c.name;
    }
}

TEST_F(SmartRegroupingTest, groupStopsAtTheStartOfTheCaretRow)
{
    // Three notes fit on a row 60 units wide; the fourth and fifth wrap.
    text->setTextRectangle(Box{40, 40, 100, 900});
    typeNotes("123", 4);
    smart = SmartInput::On;
    typeNotes("45", 4);
    ASSERT_EQ(text->cell(3).row, 2);
    EXPECT_EQ(modesOf(0, 5), (std::vector<int>{4, 4, 4, 1, 1}));
}

TEST_F(SmartRegroupingTest, onlyNotesRestsDashesAndDotsJoinAGroup)
{
    // A repeat sign, a sharp and a percussion beat by their descriptors; the
    // bar line "/" has none.
    services.glyphs.descriptors[glyphFor(0, '[')] = QStringLiteral("<00");
    services.glyphs.descriptors[glyphFor(0, '#')] = QStringLiteral("#00");
    services.glyphs.descriptors[glyphFor(0, 'x')] = QStringLiteral("X00");
    struct Case {
        const char *typed;
        std::vector<int> modes;
    };
    const Case cases[] = {
        {"35/", {1, 1, 0}}, // the bar line ends the group as a space would
        {"35[", {1, 1, 0}}, // so does a repeat sign
        {"35/1", {1, 1, 0, 0}}, // the note after the bar line is a group of its own
        {"3#5", {0, 0, 0}}, // an accidental is no note of the group
        {"5-0", {1, 2, 2}}, // dashes and rests are notes of the group
        {"xx", {1, 1}}, // percussion beats count as notes
    };
    for (const Case &c : cases) {
        ScoreText::resetRegroupCounters();
        text = std::make_unique<ScoreText>();
        smart = SmartInput::On;
        typeNotes(c.typed);
        EXPECT_EQ(modesOf(0, static_cast<int>(c.modes.size())), c.modes) << c.typed;
    }
}

} // namespace
