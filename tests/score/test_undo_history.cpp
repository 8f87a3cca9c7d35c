// Undo and redo over whole-document snapshots: the ring's limits, redo
// dropped by a new edit, and states restored exactly (keys, boxes, page
// geometry) with the one attribute snapshots do not keep (balance) reset.
#include "FakeTextServices.h"
#include "ScoreTestHelpers.h"

#include "score/UndoHistory.h"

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
