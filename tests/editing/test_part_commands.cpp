// Selecting, dragging, nudging, aligning and creating page parts, without a
// window: the rules with numbers in them and the undo step of each change.
#include "FakeTextServices.h"

#include "document/ScoreText.h"
#include "input/InputState.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartHandles.h"
#include "parts/PartKinds.h"
#include "parts/PartList.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"
#include "view/editing/PartCommands.h"
#include "view/editing/PartInteraction.h"
#include "view/editing/PartPropertiesEdit.h"
#include "view/editing/ScoreEditor.h"

#include <gtest/gtest.h>

using namespace melonta;
namespace pc = melonta::PartCommands;

namespace {

constexpr double kHandle = 4.0;

ScorePart partAt(const Box &r, bool locked = false)
{
    ScorePart p = ScorePart::create(PartKind::Arch);
    p.rect = r;
    p.setBit(PartStyle::Locked, locked);
    return p;
}

class PartCommandsTest : public ::testing::Test {
protected:
    PartCommandsTest()
    {
        // Three parts, P, Q and R, nothing selected, in the first step.
        parts().add(partAt({100, 100, 200, 150}));
        parts().add(partAt({300, 100, 360, 140}));
        parts().add(partAt({500, 300, 540, 330}));
        parts().clearSelection();
        parts().setCurrent(nullptr);
        editor.start();
    }
    PartList &parts() { return document.parts(); }
    ScorePart &P() { return parts().at(0); }
    ScorePart &Q() { return parts().at(1); }
    ScorePart &R() { return parts().at(2); }

    FakeTextServices services;
    InputState input;
    CMelontaDoc document;
    ScoreEditor editor{document, input};
};

} // namespace

TEST(PartCommandsRects, creationOverSelectedCells)
{
    // Four cells spanning (100, 200, 180, 230).
    EXPECT_EQ(pc::rectOverSelection(SelectionBounds{100, 200, 180, 230, 4}), (Box{110, 190, 160, 205}));
    // One cell: its own rectangle.
    EXPECT_EQ(pc::rectOverSelection(SelectionBounds{100, 200, 120, 230, 1}), (Box{100, 200, 120, 230}));
}

TEST(PartCommandsRects, draggedHandlesMoveTheirEdges)
{
    const Box start{10, 20, 110, 70};
    const QPoint d(5, 7);
    struct Case {
        int handle;
        Box expected;
    } cases[] = {
        {PartHandles::TopLeft, {15, 27, 110, 70}},     {PartHandles::TopRight, {10, 27, 115, 70}},
        {PartHandles::BottomRight, {10, 20, 115, 77}}, {PartHandles::BottomLeft, {15, 20, 110, 77}},
        {PartHandles::Top, {10, 27, 110, 70}},         {PartHandles::Right, {10, 20, 115, 70}},
        {PartHandles::Bottom, {10, 20, 110, 77}},      {PartHandles::Left, {15, 20, 110, 70}},
        {PartHandles::Body, {15, 27, 115, 77}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pc::draggedRect(start, c.handle, d), c.expected) << "handle " << c.handle;
}

TEST(PartCommandsRects, anEmptyDragKeepsTheLastAcceptedRectangle)
{
    const Box good = pc::adjustRect(Box{50, 50, 10, 90}); // normalised
    EXPECT_EQ(good, (Box{10, 50, 50, 90}));
    // Dragged across the opposite edge until flat: the last good one stays.
    EXPECT_EQ(pc::adjustRect(Box{50, 50, 50, 90}), good);
}

TEST_F(PartCommandsTest, hitTestFindsHandlesAndBody)
{
    P().setBit(PartStyle::SelectedBits, true);
    EXPECT_EQ(pc::hitTest(P(), QPointF(98, 98), kHandle), PartHandles::TopLeft);
    EXPECT_EQ(pc::hitTest(P(), QPointF(201, 125), kHandle), PartHandles::Right);
    EXPECT_EQ(pc::hitTest(P(), QPointF(150, 125), kHandle), PartHandles::Body);
    EXPECT_EQ(pc::hitTest(P(), QPointF(250, 125), kHandle), pc::kMiss);
}

TEST_F(PartCommandsTest, clickSelectionAndShiftToggle)
{
    EXPECT_EQ(pc::hitSelect(parts(), QPointF(150, 125), false, kHandle), &P());
    EXPECT_EQ(parts().current(), &P());
    pc::hitSelect(parts(), QPointF(330, 120), true, kHandle);
    EXPECT_EQ(parts().selectedCount(), 2);
    // A click on a selected part keeps the group.
    pc::hitSelect(parts(), QPointF(150, 125), false, kHandle);
    EXPECT_EQ(parts().selectedCount(), 2);
    // Shift on a selected part deselects it and leaves no current part.
    pc::hitSelect(parts(), QPointF(150, 125), true, kHandle);
    EXPECT_EQ(parts().selectedCount(), 1);
    EXPECT_EQ(parts().current(), nullptr);
    // Empty page space clears everything.
    EXPECT_EQ(pc::hitSelect(parts(), QPointF(900, 900), false, kHandle), nullptr);
    EXPECT_EQ(parts().selectedCount(), 0);
    EXPECT_EQ(parts().currentIndex(), -1);
}

TEST_F(PartCommandsTest, aLockedPartIsNotClickedButFoundByRectAndDoubleClick)
{
    P().setBit(PartStyle::Locked, true);
    EXPECT_EQ(pc::hitSelect(parts(), QPointF(150, 125), false, kHandle), nullptr);
    EXPECT_FALSE(P().isSelected());
    parts().selectInRect(Box{90, 90, 210, 160});
    EXPECT_TRUE(P().isSelected());
    EXPECT_EQ(pc::partAt(parts(), QPointF(150, 125)), &P());
}

TEST_F(PartCommandsTest, rightHandleDragWidensTheWholeSelection)
{
    parts().select(P());
    parts().select(Q());
    parts().select(R());
    const Box start = Q().rect;
    const Box moved = pc::draggedRect(start, PartHandles::Right, QPoint(15, 0));
    pc::moveSelected(parts(), start, moved, &Q());
    EXPECT_EQ(P().rect, (Box{100, 100, 215, 150}));
    EXPECT_EQ(Q().rect, (Box{300, 100, 375, 140}));
    EXPECT_EQ(R().rect, (Box{500, 300, 555, 330}));
}

TEST_F(PartCommandsTest, alignLeftUsesTheFirstSelectedAsReference)
{
    EXPECT_FALSE(pc::align(parts(), pc::Alignment::Left)); // needs two
    parts().select(Q());
    parts().select(P());
    parts().select(R());
    ASSERT_TRUE(pc::align(parts(), pc::Alignment::Left));
    EXPECT_EQ(P().rect, (Box{300, 100, 400, 150}));
    EXPECT_EQ(Q().rect, (Box{300, 100, 360, 140}));
    EXPECT_EQ(R().rect, (Box{300, 300, 340, 330}));
    ASSERT_TRUE(pc::align(parts(), pc::Alignment::SameSize));
    EXPECT_EQ(R().rect, (Box{300, 300, 360, 340}));
}

TEST_F(PartCommandsTest, nudgeAndDeleteAreUndoSteps)
{
    parts().select(P());
    ASSERT_TRUE(pc::nudgeSelected(parts(), 1, 0));
    pc::finishPartChange(editor);
    EXPECT_EQ(P().rect.left, 101);
    EXPECT_TRUE(document.undoHistory().canUndo());
    EXPECT_EQ(pc::deleteSelected(editor), 1);
    EXPECT_EQ(parts().count(), 2);
    editor.undo();
    ASSERT_EQ(document.parts().count(), 3);
    EXPECT_EQ(document.parts().at(0).rect.left, 101);
    editor.undo();
    EXPECT_EQ(document.parts().at(0).rect.left, 100);
}

TEST_F(PartCommandsTest, placingNeedsSelectedCells)
{
    EXPECT_EQ(pc::placeOverSelection(editor, PartKind::Arch), 0);
    EXPECT_EQ(parts().count(), 3);
    for (uint32_t code : {0x9001u, 0x9002u, 0x9003u, 0x9004u})
        editor.typeCharacter(code);
    document.text().selectAll();
    ASSERT_GE(document.text().selectionLength(), 1);
    EXPECT_EQ(pc::placeOverSelection(editor, PartKind::Arch), 1);
    ASSERT_EQ(parts().count(), 4);
    EXPECT_EQ(parts().current(), &parts().at(3));
    EXPECT_EQ(parts().at(3).kindCode(), PartKind::Arch);
    editor.undo();
    EXPECT_EQ(document.parts().count(), 3);
}

TEST_F(PartCommandsTest, cursorsFollowTheHandleUnderTheMouse)
{
    PartInteraction interaction(editor);
    parts().select(P()); // handles outside the frame
    P().setBit(PartStyle::Locked, true); // locked parts show their cursors too
    struct Case {
        QPointF point;
        std::optional<Qt::CursorShape> shape;
    } cases[] = {{{98, 98}, Qt::SizeFDiagCursor}, {{201, 151}, Qt::SizeFDiagCursor}, {{201, 98}, Qt::SizeBDiagCursor},
                 {{150, 98}, Qt::SizeVerCursor},  {{201, 125}, Qt::SizeHorCursor},   {{150, 125}, Qt::SizeAllCursor},
                 {{250, 125}, std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(interaction.cursorAt(c.point, kHandle), c.shape) << c.point.x() << "," << c.point.y();
}

TEST_F(PartCommandsTest, escDuringADragRestoresEverySelectedPart)
{
    PartInteraction interaction(editor);
    parts().select(Q());
    parts().select(R());
    const Box p = P().rect, q = Q().rect, r = R().rect;
    // Press on P's body: P is not selected, so it alone becomes the selection.
    ASSERT_TRUE(interaction.press(QPointF(150, 125), false, false, kHandle));
    interaction.move(QPointF(170, 135));
    EXPECT_EQ(P().rect, (Box{p.left + 20, p.top + 10, p.right + 20, p.bottom + 10}));
    EXPECT_TRUE(interaction.cancel());
    EXPECT_EQ(P().rect, p);
    // A group drag by Q's right handle, cancelled: all back.
    parts().select(Q());
    parts().select(R());
    ASSERT_TRUE(interaction.press(QPointF(361, 120), false, false, kHandle));
    interaction.move(QPointF(381, 120));
    EXPECT_EQ(R().rect.right, r.right + 20);
    interaction.cancel();
    EXPECT_EQ(P().rect, p);
    EXPECT_EQ(Q().rect, q);
    EXPECT_EQ(R().rect, r);
    EXPECT_FALSE(document.undoHistory().canUndo());
}

TEST_F(PartCommandsTest, arrowKeysMoveTheSelectionAsOneStepOnRelease)
{
    PartInteraction interaction(editor);
    EXPECT_FALSE(interaction.keyPressed(PartInteraction::Key::Left)); // nothing selected: the text's key
    parts().select(P());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(interaction.keyPressed(PartInteraction::Key::Right));
    EXPECT_EQ(P().rect.left, 103);
    EXPECT_FALSE(document.undoHistory().canUndo());
    interaction.keyReleased(PartInteraction::Key::Right);
    ASSERT_TRUE(document.undoHistory().canUndo());
    editor.undo();
    EXPECT_EQ(document.parts().at(0).rect.left, 100);
    EXPECT_FALSE(interaction.keyPressed(PartInteraction::Key::Other));
}

TEST_F(PartCommandsTest, typingIntoTheTextLetsGoOfTheParts)
{
    PartInteraction interaction(editor);
    parts().select(P());
    parts().setCurrent(&P());
    interaction.textTyped();
    EXPECT_EQ(parts().selectedCount(), 0);
    EXPECT_EQ(parts().current(), nullptr);
}

TEST_F(PartCommandsTest, enterOpensTheCurrentPartsSheetAndOnlyBeepsWithoutOne)
{
    PartInteraction interaction(editor);
    std::vector<ScorePart *> opened;
    interaction.setPropertiesOpener([&opened](ScorePart &part) { opened.push_back(&part); });
    parts().select(Q());
    parts().setCurrent(&Q());
    EXPECT_TRUE(interaction.keyPressed(PartInteraction::Key::Enter));
    EXPECT_EQ(opened, (std::vector<ScorePart *>{&Q()}));
    EXPECT_EQ(services.beeper.count, 0);

    // Shift-clicking the only selected part leaves no current part.
    parts().setCurrent(nullptr);
    parts().select(P());
    EXPECT_TRUE(interaction.keyPressed(PartInteraction::Key::Enter)); // taken: nothing reaches the text
    EXPECT_EQ(services.beeper.count, 1);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(document.undoHistory().canUndo());
}

TEST_F(PartCommandsTest, doubleClickOpensTheTopmostPartUnderThePointLockedOnesToo)
{
    PartInteraction interaction(editor);
    std::vector<ScorePart *> opened;
    interaction.setPropertiesOpener([&opened](ScorePart &part) { opened.push_back(&part); });
    parts().add(partAt({120, 110, 180, 140}, true)); // locked, over P
    parts().clearSelection();
    ScorePart *top = &parts().at(3);
    EXPECT_TRUE(interaction.doubleClick(QPointF(150, 125)));
    EXPECT_TRUE(interaction.doubleClick(QPointF(105, 105)));
    EXPECT_FALSE(interaction.doubleClick(QPointF(250, 125)));
    EXPECT_EQ(opened, (std::vector<ScorePart *>{top, &P()}));
}

TEST_F(PartCommandsTest, confirmingTheSheetWritesTheCopyBackAsOneStepWithFreshAnchors)
{
    P().setBit(PartStyle::Locked, true);
    for (uint32_t code : {0x9001u, 0x9002u, 0x9003u})
        editor.typeCharacter(code); // each a step, the last holding the locked part
    const Box cell = document.text().cell(1).box;
    const Box before = P().rect;

    // The sheet's working copy: unlocked, moved so that its bottom middle
    // lies on the second note (follow mode 6).
    ScorePart copy = P();
    copy.setBit(PartStyle::Locked, false);
    copy.anchorMode = 6;
    const int32_t mid = cell.left + cell.width() / 2;
    copy.rect = {mid - 20, cell.top - 30, mid + 20, cell.top + 2};
    copy.text = QStringLiteral("changed");
    applyPartProperties(editor, P(), copy);

    EXPECT_FALSE(P().has(PartStyle::Locked));
    EXPECT_EQ(P().rect, copy.rect);
    EXPECT_EQ(P().text, QStringLiteral("changed"));
    EXPECT_EQ(P().anchorKeys[5], document.text().cell(1).key);
    EXPECT_NE(P().anchorKeys[5], 0);

    // One undo step brings back the locked part where it was; the step
    // before it is the typing.
    editor.undo();
    EXPECT_TRUE(document.parts().at(0).has(PartStyle::Locked));
    EXPECT_EQ(document.parts().at(0).rect, before);
    EXPECT_EQ(document.text().cellCount(), 4);
}
