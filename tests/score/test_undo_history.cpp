// Undo and redo over whole-document snapshots: the ring's limits, redo
// dropped by a new edit, and states restored exactly (keys, boxes, page
// geometry) with the one attribute snapshots do not keep (balance) reset.
#include "FakeTextServices.h"
#include "ScoreTestHelpers.h"

#include "score/UndoHistory.h"

#include <random>

using namespace melonta;
using namespace melonta::testing;

namespace {

class Undo : public ::testing::Test {
protected:
    FakeTextServices services;
    CMelontaDoc doc;
    std::vector<QByteArray> states; // states[k]: the document after k edits

    QByteArray state() const { return doc.recordBytes(ArchiveOwner::NoDocument); }

    void start()
    {
        doc.undoHistory().initialSnapshot();
        states = {state()};
    }

    // One typed glyph, as the view records it.
    void edit(int i)
    {
        doc.text().typeCode(0x4E00 + static_cast<uint32_t>(i), nullptr, static_cast<uint32_t>(i));
        doc.undoHistory().recordStep();
        states.push_back(state());
    }
};

} // namespace

TEST_F(Undo, newDocumentHasNothingToUndoOrRedo)
{
    start();
    EXPECT_FALSE(doc.undoHistory().canUndo());
    EXPECT_FALSE(doc.undoHistory().canRedo());
    EXPECT_FALSE(doc.undoHistory().undo());
    EXPECT_FALSE(doc.undoHistory().redo());
    EXPECT_EQ(state(), states[0]);
}

TEST_F(Undo, oneEditUndoneAndRedone)
{
    start();
    edit(1);
    UndoHistory &h = doc.undoHistory();
    EXPECT_TRUE(doc.isModified());
    EXPECT_TRUE(h.canUndo());
    EXPECT_FALSE(h.canRedo());

    doc.setModified(false);
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(state(), states[0]);
    EXPECT_FALSE(h.canUndo());
    EXPECT_TRUE(h.canRedo());
    EXPECT_FALSE(doc.isModified()); // undo leaves the flag alone

    ASSERT_TRUE(h.redo());
    EXPECT_EQ(state(), states[1]);
    EXPECT_TRUE(h.canUndo());
    EXPECT_FALSE(h.canRedo());
}

TEST_F(Undo, thirtyEditsAllowExactlyTwentyThreeUndosAndAsManyRedos)
{
    start();
    for (int i = 1; i <= 30; ++i)
        edit(i);
    UndoHistory &h = doc.undoHistory();
    int undos = 0;
    while (h.undo()) {
        ++undos;
        ASSERT_EQ(state(), states[static_cast<size_t>(30 - undos)]) << "after undo " << undos;
    }
    EXPECT_EQ(undos, 23);
    EXPECT_FALSE(h.canUndo());

    int redos = 0;
    while (h.redo()) {
        ++redos;
        ASSERT_EQ(state(), states[static_cast<size_t>(7 + redos)]) << "after redo " << redos;
    }
    EXPECT_EQ(redos, 23);
    EXPECT_EQ(state(), states[30]);
}

// A score of some hundred chunks of cells, edited in every way that changes
// cells: typing, deleting a run, a format over a selection, playback
// attributes written through the selected cells, a measured size changed
// in place, line spacing of every cell, a part, page setup. Each undo gives
// back exactly the record saved before the edit it undoes, each redo the
// one after, and the ring holds far less than 25 copies of the score.
TEST_F(Undo, thirtyEditsOnALargeScoreRestoreTheLastTwentyThreeRecordsExactly)
{
    ScoreText &t = doc.text();
    for (int i = 0; i < 20000; ++i)
        t.insertCode(i % 37 == 36 ? GlyphCode::LineEnd : 0x4E00u + static_cast<uint32_t>(i % 50), nullptr, 0);
    t.relayout();
    start();
    UndoHistory &h = doc.undoHistory();
    UndoHistory oneStep(doc); // the cost of a single snapshot, for comparison
    oneStep.initialSnapshot();
    const qsizetype single = oneStep.memoryUsage();
    doc.undoHistory().initialSnapshot(); // the text compares with this history's slots again

    std::mt19937 random(15);
    for (int step = 1; step <= 30; ++step) {
        SCOPED_TRACE(step);
        const int at = static_cast<int>(random() % static_cast<uint32_t>(t.cellCount() - 200));
        switch (step % 8) {
        case 0:
            t.setCaretAndAnchor(at, at);
            t.typeCode(0x4E00u + static_cast<uint32_t>(step), nullptr, static_cast<uint32_t>(step));
            break;
        case 1:
            t.setCaretAndAnchor(at, at + 5);
            t.keyDelete(8);
            break;
        case 2: {
            LogFont font;
            font.height = -50;
            t.setCaretAndAnchor(at, at + 150);
            t.applyFormatToSelection(font, 0x123456, FormatFlag::Height | FormatFlag::Colour);
            break;
        }
        case 3:
            t.setCaretAndAnchor(at, at + 3);
            for (ScoreCell *cell : t.selectedCells()) {
                cell->volume = static_cast<uint16_t>(step);
                cell->tempo = static_cast<uint8_t>(60 + step);
            }
            t.relayout();
            break;
        case 4:
            t.cell(at).width += 7;
            t.relayout();
            break;
        case 5:
            if (step == 13)
                t.setLineSpacingOfAll(2, 7);
            else
                t.deleteSelection(), t.setCaretAndAnchor(at, at), t.keyDelete(46);
            break;
        case 6:
            // Deselected, as after the part commands: selection marks are
            // not kept by records.
            doc.parts().add(ScorePart::create(958)).rect = Box{100, 100 + step, 200, 140 + step};
            doc.parts().clearSelection();
            break;
        case 7:
            doc.setPageGeometry(840 + step, 1188, Box{40, 50 + step, 40, 50});
            t.relayout();
            break;
        }
        h.recordStep();
        states.push_back(state());
    }
    EXPECT_LT(h.memoryUsage(), 4 * single);

    int undos = 0;
    while (h.undo()) {
        ++undos;
        ASSERT_EQ(state(), states[static_cast<size_t>(30 - undos)]) << "after undo " << undos;
    }
    EXPECT_EQ(undos, 23);
    int redos = 0;
    while (h.redo()) {
        ++redos;
        ASSERT_EQ(state(), states[static_cast<size_t>(7 + redos)]) << "after redo " << redos;
    }
    EXPECT_EQ(redos, 23);

    // A step taken after undoing shares with the restored state, not with
    // the states that were undone.
    ASSERT_TRUE(h.undo());
    ASSERT_TRUE(h.undo());
    t.setCaretAndAnchor(10, 10);
    t.typeCode(0x31, nullptr, 0);
    h.recordStep();
    const QByteArray afterNewEdit = state();
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(state(), states[28]);
    ASSERT_TRUE(h.redo());
    EXPECT_EQ(state(), afterNewEdit);
}

TEST_F(Undo, aNewEditDropsWhatCouldBeRedone)
{
    start();
    for (int i = 1; i <= 5; ++i)
        edit(i);
    UndoHistory &h = doc.undoHistory();
    ASSERT_TRUE(h.undo());
    ASSERT_TRUE(h.undo());
    edit(100);
    EXPECT_FALSE(h.canRedo());
    EXPECT_FALSE(h.redo());
    const QByteArray afterNewEdit = state();
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(state(), states[3]);
    ASSERT_TRUE(h.redo());
    EXPECT_EQ(state(), afterNewEdit);
    EXPECT_FALSE(h.canRedo());
}

TEST_F(Undo, restoresKeysBoxesAndAttributesExactlyWithBalanceReset)
{
    fillDocument(doc);
    // Keys a file read would never give: they must come back as they were.
    for (int i = 0; i < doc.text().cellCount(); ++i)
        doc.text().cell(i).key = 1000 - 7 * i;
    start();

    edit(1);
    ASSERT_TRUE(doc.undoHistory().undo());
    EXPECT_EQ(state(), states[0]);
    CMelontaDoc reference;
    fillDocument(reference);
    for (int i = 0; i < reference.text().cellCount(); ++i)
        reference.text().cell(i).key = 1000 - 7 * i;
    expectSameDocument(reference, doc, {.keysRenumbered = false, .balanceReset = true});
    for (int i = 0; i < doc.text().cellCount(); ++i)
        EXPECT_EQ(doc.text().cell(i).balance, 64);
}

TEST_F(Undo, undoAfterPageSetupRestoresTheGeometryOfTheSnapshot)
{
    start();
    doc.setPageGeometry(1188, 840, Box{30, 30, 30, 30});
    doc.setPrinterSettings(9, 2, 7);
    edit(1);
    ASSERT_TRUE(doc.undoHistory().undo());
    EXPECT_EQ(doc.pageWidth(), 840);
    EXPECT_EQ(doc.pageHeight(), 1188);
    EXPECT_EQ(doc.margins(), (Box{40, 50, 40, 50}));
    EXPECT_EQ(doc.orientation(), 1);
    EXPECT_EQ(doc.text().textRectangle(), (Box{60, 70, 820, 1158}));
}

TEST_F(Undo, picturesAreNotPartOfSnapshots)
{
    start();
    const int32_t key = doc.pictures().addBytes(QByteArray("picture"));
    edit(1);
    ASSERT_TRUE(doc.undoHistory().undo());
    EXPECT_NE(doc.pictures().bytes(key), nullptr);
}

TEST_F(Undo, partsKeepFollowingTheirCellsAfterUndoAndRedo)
{
    // Anchors are not in the snapshots: a part restored over the same part
    // must go on following the cells it was attached to.
    start();
    ScorePart &part = doc.parts().add(ScorePart::create(958));
    part.anchorKeys[5] = 42;
    part.anchorRects[5] = {1, 2, 3, 4};
    doc.undoHistory().recordStep();
    edit(1);
    ASSERT_TRUE(doc.undoHistory().undo());
    ASSERT_EQ(doc.parts().count(), 1);
    EXPECT_EQ(doc.parts().at(0).anchorKeys[5], 42);
    EXPECT_EQ(doc.parts().at(0).anchorRects[5], (Box{1, 2, 3, 4}));
    ASSERT_TRUE(doc.undoHistory().redo());
    EXPECT_EQ(doc.parts().at(0).anchorKeys[5], 42);
    EXPECT_EQ(doc.parts().at(0).anchorRects[5], (Box{1, 2, 3, 4}));
}

TEST_F(Undo, undoKeepsTheNextKeySoUndoneKeysAreNotReused)
{
    // A part may still name a cell that the undo removed; a new cell must
    // not take that cell's key and pull the part along.
    start();
    edit(1);
    edit(2);
    edit(3);
    const int next = doc.text().nextKey();
    ASSERT_TRUE(doc.undoHistory().undo());
    ASSERT_TRUE(doc.undoHistory().undo());
    EXPECT_EQ(doc.text().nextKey(), next);
    ASSERT_TRUE(doc.undoHistory().redo());
    EXPECT_EQ(doc.text().nextKey(), next);
}

TEST_F(Undo, anUnreadableSnapshotLeavesTheDocumentAsItWas)
{
    // Steps recorded without the initial snapshot: slot 0 holds nothing.
    edit(1);
    const QByteArray before = state();
    UndoHistory &h = doc.undoHistory();
    ASSERT_TRUE(h.canUndo());
    EXPECT_FALSE(h.undo());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(h.current(), 1);
}

TEST_F(Undo, estimatedSizeFollowsCellsAndParts)
{
    const qsizetype empty = UndoHistory::estimatedSize(doc);
    EXPECT_EQ(empty, 236 + 216 + doc.text().cell(0).displayText.size() + 688);
    doc.parts().add(ScorePart::create(958)); // text "文字"
    EXPECT_EQ(UndoHistory::estimatedSize(doc), empty - 688 + 632 + 56 + 400 + 2);
}
