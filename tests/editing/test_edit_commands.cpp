// Cut, copy, paste and delete of cells and parts through the element block,
// the refusal of malformed blocks, plain-text paste, the select-all
// variants, alignment, layer order and locking.
#include "FakeTextServices.h"

#include "document/ByteOrder.h"
#include "document/FlatCellRecord.h"
#include "document/ScoreText.h"
#include "document/UserMessages.h"
#include "input/InputState.h"
#include "parts/PartList.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"
#include "view/editing/EditCommands.h"
#include "view/editing/ElementClipboard.h"
#include "view/editing/ScoreEditor.h"

#include <functional>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

// Collects every text passed to UserMessages, so a test can compare the exact list of messages
// shown.
class RecordingSink final : public MessageSink {
public:
    void showMessage(const QString &text) override { messages << text; }
    QStringList messages;
};

// One document with its editor and commands.
struct Score {
    CMelontaDoc document;
    ScoreEditor editor;
    // commands is declared after editor, so editor is already built when commands binds to it.
    EditCommands commands{editor};
    explicit Score(InputState &input)
        : editor(document, input)
    {
        // The editor is started before any test types into it.
        editor.start();
    }
    ScoreText &text() { return document.text(); }
    PartList &parts() { return document.parts(); }
    void typeCodes(std::initializer_list<uint32_t> codes)
    {
        // Codes go through typeCharacter as typed input rather than being written into the text
        // directly.
        for (uint32_t c : codes)
            editor.typeCharacter(c);
    }
};

class EditCommandsTest : public ::testing::Test {
protected:
    // The sink is removed in the destructor, so no later test writes to this destroyed object.
    EditCommandsTest() { UserMessages::setSink(&sink); }
    ~EditCommandsTest() override { UserMessages::setSink(nullptr); }

    FakeTextServices services;
    RecordingSink sink;
    InputState input;
    // Both scores share one InputState. Two documents let a block copied from a be pasted into b.
    Score a{input};
    Score b{input};
};

ScorePart textPart(const Box &rect)
{
    // Every part made here has the same kind, 958; only the rectangle varies.
    ScorePart part = ScorePart::create(958);
    part.rect = rect;
    return part;
}

TEST_F(EditCommandsTest, copyPlacesTheCountsAndRecordsOfThreeCellsAndTwoParts)
{
    a.typeCodes({0x31, 0x32, 0x33, 0x34});
    // Four typed codes plus the final line end give five cells, and the range 0 to 3 selects the
    // first three.
    a.text().setCaretAndAnchor(0, 3);
    a.parts().add(textPart({100, 100, 200, 150}));
    ScorePart &second = a.parts().add(textPart({300, 100, 400, 150}));
    a.parts().select(a.parts().at(0));
    ASSERT_TRUE(second.isSelected());
    ASSERT_TRUE(a.commands.canCopy());

    const QByteArray block = a.commands.copy();
    // 12324 = 4 (cell count) + 3 × 2628 (cell records) + 4 (part count) + 2 × 2216 (part records).
    ASSERT_EQ(block.size(), 12324);
    const auto *data = reinterpret_cast<const uint8_t *>(block.constData());
    EXPECT_EQ(getLE<uint32_t>(data), 3u);
    // The part count follows the cell count and three 2628-byte cell records.
    EXPECT_EQ(getLE<uint32_t>(data + 4 + 3 * 2628), 2u);
    const auto read = ElementClipboard::read(block);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->cellCount, 3);
    EXPECT_EQ(read->partCount, 2);
}

TEST_F(EditCommandsTest, nothingSelectedStillCopiesAnEmptyBlockButDisablesCopy)
{
    EXPECT_FALSE(a.commands.canCopy());
    // The 8 bytes are just the two counts, cells and parts, both zero.
    EXPECT_EQ(a.commands.copy().size(), 8);
}

TEST_F(EditCommandsTest, partsPastedWithoutCellsMoveFiveUnitsFurtherEachTimeAndACopyRestarts)
{
    a.parts().add(textPart({100, 100, 200, 150}));
    // std::nullopt means the offer has no plain-text alternative beside the block.
    const ClipboardOffer offer{a.commands.copy(), std::nullopt};
    for (int paste = 1; paste <= 3; ++paste) {
        ASSERT_TRUE(a.commands.paste(offer));
        const ScorePart &pasted = a.parts().at(a.parts().count() - 1);
        // Each paste of parts without cells moves the new copy another 5 units, so paste 3 lands
        // 15 units off the original.
        EXPECT_EQ(pasted.rect, (Box{100 + 5 * paste, 100 + 5 * paste, 200 + 5 * paste, 150 + 5 * paste}));
        EXPECT_TRUE(pasted.isSelected());
        EXPECT_EQ(a.parts().selectedCount(), 1);
    }
    a.parts().clearSelection();
    a.parts().select(a.parts().at(0));
    const ClipboardOffer again{a.commands.copy(), std::nullopt};
    // A fresh copy resets the counter, so the next paste is offset by 5 again rather than 20.
    EXPECT_EQ(a.commands.pasteCounter(), 0);
    a.commands.paste(again);
    EXPECT_EQ(a.parts().at(a.parts().count() - 1).rect, (Box{105, 105, 205, 155}));
}

TEST_F(EditCommandsTest, pastedCellsKeepEveryAttributeAndGetNewKeysAndTheirPartsStayPut)
{
    a.typeCodes({0x31, 0x32});
    ScoreCell &source = a.text().cell(1);
    source.colour = 0x0000FF;
    source.font.setFaceName(QStringLiteral("Melonta1"));
    source.font.height = -40;
    source.lineSpacingPreset = 4;
    source.lineSpacingValue = 12;
    source.columnSpacingPreset = 2;
    source.columnSpacingValue = 7;
    source.channel = 3;
    source.program = 40;
    source.tempo = 90;
    source.transpose = -2;
    // The fields were changed directly, bypassing the editor, so the text is laid out again before
    // copying.
    a.text().relayout();
    a.text().setCaretAndAnchor(0, 2);
    a.parts().add(textPart({100, 100, 200, 150}));
    const ClipboardOffer offer{a.commands.copy(), std::nullopt};

    b.typeCodes({0x35, 0x36});
    b.text().setCaretAndAnchor(1, 1);
    // Taken before the paste: any key at or above this value was handed out by the paste itself.
    const int usedKeys = b.text().nextKey();
    const int steps = b.document.undoHistory().current();
    ASSERT_TRUE(b.commands.paste(offer));
    // b had 2 typed cells plus its final line end; the 2 pasted cells at caret 1 make 5.
    ASSERT_EQ(b.text().cellCount(), 5);
    const ScoreCell &pasted = b.text().cell(2);
    EXPECT_EQ(pasted.codeWord, source.codeWord);
    EXPECT_EQ(pasted.colour, 0x0000FFu);
    EXPECT_EQ(pasted.font, source.font);
    EXPECT_EQ(pasted.lineSpacingPreset, 4);
    EXPECT_EQ(pasted.lineSpacingValue, 12);
    EXPECT_EQ(pasted.columnSpacingPreset, 2);
    EXPECT_EQ(pasted.columnSpacingValue, 7);
    EXPECT_EQ(pasted.channel, 3);
    EXPECT_EQ(pasted.program, 40);
    EXPECT_EQ(pasted.tempo, 90);
    EXPECT_EQ(pasted.transpose, -2);
    EXPECT_GE(b.text().cell(1).key, usedKeys);
    EXPECT_GE(pasted.key, usedKeys);
    EXPECT_NE(b.text().cell(1).key, pasted.key);
    // The caret ends after the two cells inserted at position 1.
    EXPECT_EQ(b.text().caret(), 3);
    ASSERT_EQ(b.parts().count(), 1);
    EXPECT_EQ(b.parts().at(0).rect, (Box{100, 100, 200, 150})); // with cells: not offset
    // The cells and the part all arrive in a single undo step.
    EXPECT_EQ(b.document.undoHistory().current(), steps + 1);
}

// Each case spoils a valid block of one cell and one part in one way.
struct Spoiler {
    const char *name;
    std::function<void(QByteArray &)> spoil;
};

// Offset of the first cell record, just after the 4-byte cell count.
constexpr int kCell = 4;
// In a block with one cell, the part count sits after the cell count and one cell record, and the
// part record follows it. So kPart - 4 is the part count.
constexpr int kPart = 4 + 2628 + 4;

// Writes v little-endian at byte offset at, overwriting 4 bytes of the block.
void put32(QByteArray &b, int at, int32_t v) { putLE<int32_t>(reinterpret_cast<uint8_t *>(b.data()) + at, v); }

TEST_F(EditCommandsTest, malformedBlocksAreRefusedWithAMessageAndTheDocumentStaysAsItWas)
{
    a.typeCodes({0x31});
    a.text().setCaretAndAnchor(0, 1);
    a.parts().add(textPart({100, 100, 200, 150}));
    const QByteArray good = a.commands.copy();
    ASSERT_TRUE(ElementClipboard::read(good).has_value());

    const Spoiler cases[] = {
        {"one byte short", [](QByteArray &b) { b.chop(1); }},
        {"one byte long", [](QByteArray &b) { b.append('\0'); }},
        {"empty", [](QByteArray &b) { b.clear(); }},
        {"cell count 2^31", [](QByteArray &b) { put32(b, 0, INT32_MIN); }},
        {"part count 2^31", [](QByteArray &b) { put32(b, kPart - 4, INT32_MIN); }},
        {"cell count one more", [](QByteArray &b) { put32(b, 0, 2); }},
        {"cell font weight", [](QByteArray &b) { put32(b, kCell + 40 + 16, 5000); }},
        {"cell font height", [](QByteArray &b) { put32(b, kCell + 40, -1000000); }},
        {"cell face without end",
         [](QByteArray &b) {
             for (int i = 0; i < 32; ++i)
                 putLE<uint16_t>(reinterpret_cast<uint8_t *>(b.data()) + kCell + 40 + 28 + 2 * i, u'M');
         }},
        {"cell text without end",
         [](QByteArray &b) {
             for (int i = 0; i < 1024; ++i)
                 putLE<uint16_t>(reinterpret_cast<uint8_t *>(b.data()) + kCell + 132 + 2 * i, u'x');
         }},
        {"cell box reversed", [](QByteArray &b) { put32(b, kCell + 8, 1 << 25); }},
        {"cell width negative", [](QByteArray &b) { put32(b, kCell + 2192, -5); }},
        {"cell channel", [](QByteArray &b) { b[kCell + 2220] = char(40); }},
        {"part rectangle reversed", [](QByteArray &b) { put32(b, kPart + 4, 5000); }},
        {"part rectangle far away", [](QByteArray &b) { put32(b, kPart + 16, INT32_MAX); }},
        {"part font italic", [](QByteArray &b) { b[kPart + 2100 + 20] = char(7); }},
        {"part kind", [](QByteArray &b) { put32(b, kPart + 2192, -1); }},
        {"part anchor mode", [](QByteArray &b) { put32(b, kPart + 2212, 99); }},
    };
    const QByteArray before = a.document.recordBytes(ArchiveOwner::NoDocument);
    const int steps = a.document.undoHistory().current();
    for (const Spoiler &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bad = good;
        c.spoil(bad);
        sink.messages.clear();
        EXPECT_FALSE(ElementClipboard::read(bad).has_value());
        // Plain text is offered alongside, yet a bad block is still refused rather than falling
        // back to the text.
        EXPECT_FALSE(a.commands.paste(ClipboardOffer{bad, QStringLiteral("text beside it")}));
        // Exactly one message is shown per refusal, and it is the clipboard's own refusal text.
        EXPECT_EQ(sink.messages, QStringList{ElementClipboard::refusalMessage()});
        // Comparing the serialised bytes shows a refused paste changes nothing in the document.
        EXPECT_EQ(a.document.recordBytes(ArchiveOwner::NoDocument), before);
        EXPECT_EQ(a.document.undoHistory().current(), steps);
        EXPECT_EQ(a.commands.pasteCounter(), 0);
    }
}

TEST_F(EditCommandsTest, plainTextBecomesCellsOfTheTextFontWithOneLineEndPerLine)
{
    // CR LF, lone CR and lone LF all become one CR. A tab becomes a space, and the control
    // characters 0x01 and 0x7F are dropped.
    EXPECT_EQ(EditCommands::normalisePastedText(QStringLiteral("a\r\nb\rc\nd\te\x01\x7f")),
              QStringLiteral("a\rb\rc\rd e"));
    services.settings.textFont.setFaceName(QStringLiteral("Serif"));
    input.setCurrentColour(0x00FF00);
    ASSERT_TRUE(a.commands.paste(ClipboardOffer{std::nullopt, QStringLiteral("xy\r\n")}));
    // "xy\r\n" normalises to x, y and one CR; the document's final line end makes the fourth cell.
    ASSERT_EQ(a.text().cellCount(), 4);
    EXPECT_EQ(a.text().cell(0).codeWord, uint32_t('x'));
    EXPECT_EQ(a.text().cell(1).codeWord, uint32_t('y'));
    EXPECT_EQ(a.text().cell(2).glyph(), GlyphCode::LineEnd);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(a.text().cell(i).font.faceName(), QStringLiteral("Serif"));
        // The pasted cells get colour 0, not the current input colour set above.
        EXPECT_EQ(a.text().cell(i).colour, 0u);
    }
    // An offer with neither a block nor text pastes nothing and reports failure.
    EXPECT_FALSE(a.commands.paste(ClipboardOffer{}));
}

TEST_F(EditCommandsTest, cutRemovesCellsAndPartsInOneUndoStep)
{
    a.typeCodes({0x31, 0x32, 0x33});
    a.parts().add(textPart({100, 100, 200, 150}));
    // Typing is finished first, so the cut gets its own undo step separate from the typing.
    a.editor.finishEdit(a.text().pageCount(), true);
    a.text().setCaretAndAnchor(0, 2);
    const int steps = a.document.undoHistory().current();
    const QByteArray block = a.commands.cut();
    // The cut block holds the two counts, two cell records and one part record.
    EXPECT_EQ(block.size(), 8 + 2 * 2628 + 2216);
    EXPECT_EQ(a.text().cellCount(), 2);
    EXPECT_EQ(a.parts().count(), 0);
    EXPECT_EQ(a.document.undoHistory().current(), steps + 1);
    a.editor.undo();
    // A single undo brings back both the cells and the part.
    EXPECT_EQ(a.text().cellCount(), 4);
    EXPECT_EQ(a.parts().count(), 1);
}

TEST_F(EditCommandsTest, deleteDropsDeletedPartsFromTheCellsTheyWereAttachedTo)
{
    a.typeCodes({0x31});
    // The part just added is selected, so deleteSelection removes it. The cell must not keep a
    // pointer to the removed part.
    a.text().cell(0).attachedParts.push_back(&a.parts().add(textPart({0, 0, 10, 10})));
    a.commands.deleteSelection();
    EXPECT_TRUE(a.text().cell(0).attachedParts.empty());
}

TEST_F(EditCommandsTest, theThreeSelectAllVariants)
{
    a.typeCodes({0x31, 0x32});
    a.parts().add(textPart({0, 0, 10, 10}));
    a.parts().add(textPart({20, 0, 30, 10}));

    // Each variant selects one kind and clears the other; selectAll selects both kinds.
    a.commands.selectAllCells();
    EXPECT_EQ(a.parts().selectedCount(), 0);
    EXPECT_EQ(a.text().selectionLength(), 2);

    a.commands.selectAllParts();
    EXPECT_EQ(a.parts().selectedCount(), 2);
    EXPECT_EQ(a.text().selectionLength(), 0);

    a.parts().clearSelection();
    a.commands.selectAll();
    EXPECT_EQ(a.parts().selectedCount(), 2);
    EXPECT_EQ(a.text().selectionLength(), 2);
}

TEST_F(EditCommandsTest, alignmentChangesTheLineEndsOfTheCaretParagraphOrOfTheSelection)
{
    // Line ends sit at cells 1, 3, 5 and 7, the last being the document's final cell.
    a.typeCodes({0x31, 13, 0x32, 13, 0x33, 13, 0x34});
    // Cells: 1 ⏎ 2 ⏎ 3 ⏎ 4 ⏎(final)
    a.text().setCaretAndAnchor(2, 2);
    // Caret 2 is in the second paragraph, so only its line end at cell 3 changes.
    a.commands.alignParagraphs(true);
    EXPECT_TRUE(a.commands.caretParagraphIsDistributed());
    EXPECT_EQ(a.text().cell(1).glyph(), GlyphCode::LineEnd);
    EXPECT_EQ(a.text().cell(3).glyph(), GlyphCode::DistributedLineEnd);
    EXPECT_EQ(a.text().cell(5).glyph(), GlyphCode::LineEnd);

    a.text().setCaretAndAnchor(0, 4);
    // The selection 0 to 4 reaches into the third paragraph, so line ends 1, 3 and 5 change; the
    // final line end at 7 is left alone.
    a.commands.alignParagraphs(true);
    for (int i : {1, 3, 5})
        EXPECT_EQ(a.text().cell(i).glyph(), GlyphCode::DistributedLineEnd) << i;
    EXPECT_EQ(a.text().cell(7).glyph(), GlyphCode::LineEnd);
    a.commands.alignParagraphs(false);
    EXPECT_FALSE(a.commands.caretParagraphIsDistributed());
    EXPECT_EQ(a.text().cell(3).glyph(), GlyphCode::LineEnd);
}

TEST_F(EditCommandsTest, layerCommandsMoveTheFirstSelectedPartAndMakeItTheOnlySelection)
{
    for (int i = 0; i < 3; ++i)
        a.parts().add(textPart({10 * i, 0, 10 * i + 5, 5}));
    a.parts().clearSelection();
    // Parts 1 and 2 are both selected. The command acts on part 1, the selected one with the lower
    // index.
    a.parts().select(a.parts().at(2));
    a.parts().select(a.parts().at(1));
    a.text().cell(0).attachedParts = {&a.parts().at(1), &a.parts().at(2)};
    const int steps = a.document.undoHistory().current();

    // false sends the part to the back, index 0; the other two keep their relative order.
    a.commands.moveToLayer(false);
    ASSERT_EQ(a.parts().count(), 3);
    const ScorePart &back = a.parts().at(0);
    EXPECT_EQ(back.rect.left, 10);
    EXPECT_TRUE(back.has(PartStyle::BackLayer));
    EXPECT_FALSE(back.has(PartStyle::FrontLayer));
    // Every selection bit is set on the moved part.
    EXPECT_EQ(back.style & PartStyle::SelectedBits, PartStyle::SelectedBits);
    EXPECT_EQ(a.parts().current(), &back);
    EXPECT_EQ(a.parts().selectedCount(), 1);
    EXPECT_EQ(a.parts().at(1).rect.left, 0);
    EXPECT_EQ(a.parts().at(2).rect.left, 20);
    EXPECT_FALSE(a.parts().at(2).isSelected());
    // The cell still names the same two parts at their new places.
    EXPECT_EQ(a.text().cell(0).attachedParts, (std::vector<ScorePart *>{&a.parts().at(0), &a.parts().at(2)}));
    // Layer moves and locking add no undo step.
    EXPECT_EQ(a.document.undoHistory().current(), steps);

    a.commands.moveToLayer(true);
    // Sending the part to the front puts it at the last index.
    const ScorePart &front = a.parts().at(2);
    EXPECT_EQ(front.rect.left, 10);
    EXPECT_TRUE(front.has(PartStyle::FrontLayer));
    EXPECT_FALSE(front.has(PartStyle::BackLayer));

    ASSERT_TRUE(a.commands.hasCurrentPart());
    a.commands.toggleLock();
    EXPECT_TRUE(a.parts().current()->has(PartStyle::Locked));
    a.commands.toggleLock();
    EXPECT_FALSE(a.parts().current()->has(PartStyle::Locked));
    EXPECT_EQ(a.document.undoHistory().current(), steps);
}

TEST_F(EditCommandsTest, theSettingsLineSpacingReplacesEveryCellsOwn)
{
    a.typeCodes({0x31, 13, 0x32});
    a.text().cell(0).lineSpacingPreset = 4;
    a.text().cell(0).lineSpacingValue = 30;
    const int steps = a.document.undoHistory().current();
    // Cell 0's own spacing is overwritten too, and all cells change in one undo step.
    a.commands.applyLineSpacingToAll(2, 7);
    for (int i = 0; i < a.text().cellCount(); ++i) {
        EXPECT_EQ(a.text().cell(i).lineSpacingPreset, 2);
        EXPECT_EQ(a.text().cell(i).lineSpacingValue, 7);
    }
    EXPECT_EQ(a.document.undoHistory().current(), steps + 1);
}

} // namespace
