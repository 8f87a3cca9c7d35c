// The Edit menu's clipboard and selection commands in the main window: their
// enable rules and check marks, copying between two score windows through
// the system clipboard, plain text from other programs, and a malformed
// block refused with a message.
#include "MainWindowFixture.h"

#include "parts/PartList.h"
#include "score/UndoHistory.h"
#include "view/editing/ElementClipboard.h"

#include <QClipboard>
#include <QMimeData>
#include <QTest>

namespace melonta {
namespace {

class EditCommandsWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Sets the guide setting to 0 for every test in this fixture.
        AppSettings::instance().setShowGuide(0);
        // The clipboard is shared with the rest of the system. Clearing it keeps Paste disabled at
        // the start, which the first test relies on.
        QGuiApplication::clipboard()->clear();
    }
    // updateActions() refreshes every check mark first; otherwise a mark could still show the
    // state before the last command.
    bool checked(int id)
    {
        frame->updateActions();
        return frame->action(id)->isChecked();
    }
};

TEST_F(EditCommandsWindowTest, enableRulesFollowTheSelectionTheClipboardAndTheCurrentPart)
{
    // In an empty new score, copy, cut and delete have no selection, and paste has an empty
    // clipboard.
    frame->newScore();
    EXPECT_FALSE(enabled(cmd::EditCopy));
    EXPECT_FALSE(enabled(cmd::EditCut));
    EXPECT_FALSE(enabled(cmd::EditDelete));
    EXPECT_FALSE(enabled(cmd::EditPaste));
    for (int id : {cmd::SelectAllCells, cmd::SelectAllParts, cmd::SelectAll, cmd::AlignLeft, cmd::AlignDistributed})
        EXPECT_TRUE(enabled(id)) << id;
    // Part commands stay disabled while the score has no parts.
    for (int id : {cmd::PartFrontLayer, cmd::PartBackLayer, cmd::PartLock})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(checked(cmd::AlignLeft));
    EXPECT_FALSE(checked(cmd::AlignDistributed));

    QTest::keyClicks(view(), QStringLiteral("12"));
    // With every cell selected, the alignment command also applies to the selection, not only to
    // the caret's line.
    run(cmd::SelectAllCells);
    EXPECT_TRUE(enabled(cmd::EditCopy));
    run(cmd::AlignDistributed);
    EXPECT_TRUE(checked(cmd::AlignDistributed));
    EXPECT_FALSE(checked(cmd::AlignLeft));
    // The last cell is the line's end mark; distributed alignment swaps its glyph. This is why
    // copies below count cellCount() - 1.
    EXPECT_EQ(text().cell(text().cellCount() - 1).glyph(), GlyphCode::DistributedLineEnd);

    // Adding one part is enough to enable the part commands.
    child()->document()->parts().add(ScorePart::create(958));
    EXPECT_TRUE(enabled(cmd::PartLock));
    run(cmd::PartLock);
    EXPECT_TRUE(child()->document()->parts().at(0).has(PartStyle::Locked));

    // Plain text from another program is enough to enable Paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("ab"));
    EXPECT_TRUE(enabled(cmd::EditPaste));
}

TEST_F(EditCommandsWindowTest, cellsCopiedInOneWindowArePastedInAnother)
{
    CChildFrame *source = frame->newScore();
    QTest::keyClicks(view(), QStringLiteral("1234"));
    run(cmd::SelectAllCells);
    run(cmd::EditCopy);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Only the private cell format is put on the clipboard, without a plain-text fallback.
    EXPECT_EQ(data->formats(), QStringList{ElementClipboard::mimeType()});
    // The trailing line-end cell is not part of the copy.
    const int copied = source->document()->text().cellCount() - 1;
    // The expected size is linear in the number of cells: if typing made four cells, 8 + 4 × 2628
    // = 10520 bytes.
    EXPECT_EQ(data->data(ElementClipboard::mimeType()).size(), 8 + copied * 2628);

    // The new window becomes the current one, so the paste command below acts on it.
    CChildFrame *target = frame->newScore();
    ASSERT_NE(target, source);
    ASSERT_TRUE(enabled(cmd::EditPaste));
    run(cmd::EditPaste);
    const ScoreText &pasted = target->document()->text();
    // The pasted cells plus the target's own trailing line-end cell.
    ASSERT_EQ(pasted.cellCount(), copied + 1);
    for (int i = 0; i < copied; ++i) {
        EXPECT_EQ(pasted.cell(i).codeWord, source->document()->text().cell(i).codeWord) << i;
        EXPECT_EQ(pasted.cell(i).font, source->document()->text().cell(i).font) << i;
    }
    EXPECT_TRUE(target->isModified());
    // The paste goes through the undo history, so it can be undone like typing.
    EXPECT_TRUE(target->document()->undoHistory().canUndo());
}

TEST_F(EditCommandsWindowTest, plainTextIsPastedAndAMalformedBlockIsRefused)
{
    frame->newScore();
    // The CRLF pair becomes one line-end cell: x, line end, y, plus the trailing cell gives 4.
    QGuiApplication::clipboard()->setText(QStringLiteral("x\r\ny"));
    run(cmd::EditPaste);
    ASSERT_EQ(text().cellCount(), 4);
    EXPECT_EQ(text().cell(1).glyph(), GlyphCode::LineEnd);

    // A snapshot of the whole record, to prove the refused paste changed nothing.
    const QByteArray before = child()->document()->recordBytes(ArchiveOwner::NoDocument);
    auto *bad = new QMimeData;
    // The block is set alongside plain text. The test expects the malformed block to be refused
    // without falling back to the text.
    bad->setData(ElementClipboard::mimeType(), QByteArray("\x00\x00\x00\x80garbage", 11));
    bad->setText(QStringLiteral("ignored"));
    QGuiApplication::clipboard()->setMimeData(bad);
    messages().clear();
    run(cmd::EditPaste);
    EXPECT_EQ(messages(), QStringList{ElementClipboard::refusalMessage()});
    // Neither the block nor the "ignored" text reached the document.
    EXPECT_EQ(child()->document()->recordBytes(ArchiveOwner::NoDocument), before);
}

} // namespace
} // namespace melonta
