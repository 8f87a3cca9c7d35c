#include "document/ByteOrder.h"
#include "input/InputState.h"
#include "input/KeyTranslation.h"
#include "input/KeyTranslationTable.h"

#include <gtest/gtest.h>

using namespace melonta;

namespace {

// A keyboard map whose glyph for key k in mode m is 0xA000 + m * 0x100 + k,
// so every translated code word says where it came from.
QByteArray patternedMap(int size = KeyTranslationTable::kBlobSize)
{
    QByteArray blob(KeyTranslationTable::kBlobSize, '\0');
    for (int m = 0; m < 5; ++m)
        for (int j = 0; j < 127; ++j) {
            const uint32_t value = j < 95 ? 0xA000u + m * 0x100u + (j + 32) : 0xDEADu + (0x1234u << 16);
            putLE<uint32_t>(reinterpret_cast<uint8_t *>(blob.data()) + m * 508 + j * 4, value);
        }
    blob.truncate(size);
    return blob;
}

} // namespace

TEST(KeyTranslationTable, printableKeysCarryModeKeyAndGlyph)
{
    KeyTranslationTable table;
    table.loadKeyboardMap(patternedMap());
    EXPECT_EQ(table.entry(0, '1'), (uint32_t('1') << 16) | 0xA031u);
    EXPECT_EQ(table.entry(2, '1'), (uint32_t(0x200 + '1') << 16) | 0xA231u);
    EXPECT_EQ(table.entry(4, '~'), (uint32_t(0x400 + '~') << 16) | 0xA47Eu);
    // Control codes are never translated; the high half of a stored entry
    // is ignored.
    for (int k : {0, 9, 13, 31})
        EXPECT_EQ(table.entry(3, k), uint32_t(k));
    // Outside the table: no entry rather than a read past it.
    EXPECT_EQ(table.entry(5, '1'), 0u);
    EXPECT_EQ(table.entry(-1, '1'), 0u);
    EXPECT_EQ(table.entry(0, 127), 0u);
}

TEST(KeyTranslationTable, shortOrMissingMapLeavesZeroGlyphs)
{
    KeyTranslationTable table;
    // Only the first two entries of block 0 are present.
    table.loadKeyboardMap(patternedMap(8));
    EXPECT_EQ(table.entry(0, ' ') & 0xFFFF, 0xA020u);
    EXPECT_EQ(table.entry(0, '!') & 0xFFFF, 0xA021u);
    EXPECT_EQ(table.entry(0, '"') & 0xFFFF, 0u);
    EXPECT_EQ(table.entry(1, '1'), uint32_t(0x100 + '1') << 16);

    table.loadKeyboardMap(QByteArray()); // rebuilt, not patched
    EXPECT_EQ(table.entry(0, ' '), uint32_t(' ') << 16);
    table.loadKeyboardMap(patternedMap() + QByteArray(100, '\x7f')); // extra bytes ignored
    EXPECT_EQ(table.entry(4, '~') & 0xFFFF, 0xA47Eu);
}

TEST(KeyTranslation, typedCharacterByMode)
{
    KeyTranslationTable table;
    table.loadKeyboardMap(patternedMap());
    struct Case {
        int duration; // -1: normal text input
        uint32_t character;
        bool shift;
        uint32_t expected;
    };
    const Case cases[] = {
        {0, '1', false, table.entry(0, '1')},
        {3, '5', false, table.entry(3, '5')},
        {-1, '1', false, '1'},
        {-1, ' ', true, kNarrowSeparatorCode}, // Shift+Space in every mode
        {2, ' ', true, kNarrowSeparatorCode},
        {2, ' ', false, table.entry(2, ' ')},
        {0, 127, false, 0}, // Ctrl+Backspace gives nothing
        {0, 13, false, 13}, // control codes pass as themselves
        {1, 9, false, 9},
    };
    for (const Case &c : cases) {
        InputState state;
        if (c.duration < 0)
            state.selectNormalText();
        else
            state.selectDuration(c.duration);
        EXPECT_EQ(translateTypedCharacter(state, table, c.character, c.shift), c.expected)
            << c.duration << " " << c.character;
    }
}

TEST(KeyTranslation, inputMethodCharacterSwitchesToNormalText)
{
    KeyTranslationTable table;
    InputState state;
    state.selectSmart();
    EXPECT_EQ(translateTypedCharacter(state, table, u'音', false), uint32_t(u'音'));
    EXPECT_FALSE(state.noteInput());
    EXPECT_FALSE(state.smartInput());
    EXPECT_EQ(state.statusText(), QStringLiteral("普通字符输入模式"));
    EXPECT_EQ(state.currentFormat(), &state.textFormat());
}

TEST(InputState, modeCommandsSetPressedStatesAndStatusTexts)
{
    InputState state;
    // Start-up: quarter-note input with a notation format current.
    EXPECT_TRUE(state.durationPressed(0));
    EXPECT_EQ(state.statusText(), QStringLiteral("四分音符输入模式"));
    ASSERT_NE(state.currentFormat(), nullptr);
    EXPECT_TRUE(isNotationFace(*state.currentFormat()));

    const char16_t *statusByDuration[] = {u"四分音符输入模式", u"八分音符输入模式", u"十六分音符输入模式",
                                          u"三十二分音符输入模式", u"六十四分音符输入模式"};
    for (int d = 0; d < 5; ++d) {
        state.selectDuration(d);
        EXPECT_EQ(state.statusText(), QString::fromUtf16(statusByDuration[d]));
        for (int other = 0; other < 5; ++other)
            EXPECT_EQ(state.durationPressed(other), other == d);
        EXPECT_FALSE(state.normalTextPressed());
        EXPECT_FALSE(state.smartPressed());
        EXPECT_TRUE(state.noteBoxesShown());
    }

    state.selectSmart();
    EXPECT_TRUE(state.smartPressed());
    EXPECT_EQ(state.durationIndex(), 0);
    EXPECT_FALSE(state.durationPressed(0));
    EXPECT_EQ(state.statusText(), QStringLiteral("智能输入模式"));

    state.selectNormalText();
    EXPECT_TRUE(state.normalTextPressed());
    EXPECT_FALSE(state.smartPressed());
    EXPECT_FALSE(state.noteBoxesShown());
    EXPECT_EQ(state.currentFormat(), &state.textFormat());
}

TEST(InputState, formatSyncFollowsTheCellKind)
{
    InputState state;
    state.selectDuration(2);
    state.selectNormalText();

    LogFont note = LogFont::notationDefault();
    note.setFaceName(QStringLiteral("Melonta2"));
    state.syncFormat(note, 0x0000FF);
    // Back to note input with the duration it had; the status text stays.
    EXPECT_TRUE(state.durationPressed(2));
    EXPECT_EQ(state.statusText(), QStringLiteral("普通字符输入模式"));
    EXPECT_EQ(*state.currentFormat(), note);
    EXPECT_EQ(state.currentColour(), 0x0000FFu);
    EXPECT_EQ(InputState::noteFontEntry(note.faceName()), 2);

    state.selectSmart();
    LogFont text;
    text.setFaceName(QStringLiteral("宋体"));
    state.syncFormat(text, 0);
    EXPECT_TRUE(state.normalTextPressed());
    EXPECT_EQ(*state.currentFormat(), text);
}

TEST(InputState, sizeEntriesAt96Dpi)
{
    EXPECT_EQ(InputState::heightForSizeEntry(InputState::kInitialNoteSizeEntry), -32);
    EXPECT_EQ(InputState::heightForSizeEntry(InputState::kInitialTextSizeEntry), -16);
    EXPECT_EQ(InputState::sizeEntryForHeight(-32), 16);
    EXPECT_EQ(InputState::sizeEntryForHeight(-16), 6);
    EXPECT_EQ(InputState::sizeEntryForHeight(-17), 7); // 12.75 points round to 13, which is -17 high
    EXPECT_EQ(InputState::sizeEntryForHeight(-15), 5); // 11.25 points round to 11
    EXPECT_EQ(InputState::sizeEntryForHeight(-28), -1); // 21 points: not offered
    EXPECT_EQ(InputState::noteFontEntry(QStringLiteral("Melonta")), 0);
    EXPECT_EQ(InputState::noteFontFace(1), QStringLiteral("Melonta1"));
}
