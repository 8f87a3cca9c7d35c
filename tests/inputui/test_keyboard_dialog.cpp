// The keyboard definition dialog: the rows and names of the 95 keys, typing
// a key to select its row, and a grid pick changing one mode's entry only.
#include "WidgetTestApplication.h"

#include "input/KeyTranslationTable.h"
#include "input/ui/GlyphGrid.h"
#include "input/ui/KeyboardDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace melonta;
namespace rows = melonta::KeyboardMapRows;

namespace {

// Every key of mode m gives 0x9000 + 0x100 m + key.
QByteArray sampleMap()
{
    QByteArray map(KeyTranslationTable::kBlobSize, '\0');
    for (int m = 0; m < 5; ++m)
        for (int r = 0; r < rows::kRows; ++r)
            rows::setGlyph(map, m, r, static_cast<uint16_t>(0x9000 + 0x100 * m + r + 32));
    return map;
}

} // namespace

TEST(KeyboardMapRows, keyNames)
{
    struct Case {
        char key;
        const char16_t *name;
    } cases[] = {{' ', u"空格"},       {'/', u"斜杠"},       {'0', u"数字0"},      {'9', u"数字9"},    {':', u"冒号"},
                 {'@', u"at 符号"},    {'A', u"大写字母 A"}, {'Z', u"大写字母 Z"}, {'[', u"左中括号"}, {'`', u"重音符"},
                 {'a', u"小写字母 a"}, {'z', u"小写字母 z"}, {'{', u"左大括号"},   {'~', u"代字号"}};
    for (const Case &c : cases)
        EXPECT_EQ(rows::keyName(c.key - 32), QString::fromUtf16(c.name)) << c.key;
}

TEST(KeyboardMapRows, entriesSitAtTheirOffsets)
{
    QByteArray map(KeyTranslationTable::kBlobSize, '\0');
    rows::setGlyph(map, 1, 'a' - 32, 0x9A05);
    // Mode 1, key 'a' (row 65): 508 + 65 * 4.
    EXPECT_EQ(uint8_t(map[508 + 65 * 4]), 0x05);
    EXPECT_EQ(uint8_t(map[508 + 65 * 4 + 1]), 0x9A);
    KeyTranslationTable table;
    table.loadKeyboardMap(map);
    EXPECT_EQ(table.entry(1, 'a') & 0xFFFF, 0x9A05u);
    EXPECT_EQ(table.entry(0, 'a') & 0xFFFF, 0u);
    EXPECT_EQ(rows::glyphOf(QByteArray(10, '\0'), 4, 94), 0); // short maps read as 0
}

TEST(KeyboardDialog, typingAKeySelectsItsRowAndAPickChangesOneMode)
{
    KeyboardDialog dialog(sampleMap());
    ASSERT_EQ(dialog.keyList()->topLevelItemCount(), 95);
    EXPECT_EQ(dialog.keyList()->topLevelItem(0)->text(3), QStringLiteral("$9020"));
    dialog.show();
    QTest::keyClicks(dialog.preview(), QStringLiteral("a"));
    EXPECT_EQ(dialog.selectedRow(), 65);
    EXPECT_EQ(dialog.keyList()->topLevelItem(65)->text(0), QStringLiteral(" 66"));
    EXPECT_EQ(dialog.keyList()->topLevelItem(65)->text(2), QStringLiteral("小写字母 a"));
    dialog.setMode(1);
    EXPECT_EQ(dialog.keyList()->topLevelItem(65)->text(3), QStringLiteral("$9161"));
    dialog.assignGlyph(0x9A05);
    EXPECT_EQ(dialog.keyList()->topLevelItem(65)->text(3), QStringLiteral("$9A05"));
    EXPECT_EQ(dialog.codeLabel()->text(), QStringLiteral("音符编码:9A05"));
    EXPECT_EQ(rows::glyphOf(dialog.map(), 1, 65), 0x9A05);
    EXPECT_EQ(rows::glyphOf(dialog.map(), 0, 65), 0x9061); // quarter unchanged
    EXPECT_EQ(dialog.map().size(), KeyTranslationTable::kBlobSize);
}
