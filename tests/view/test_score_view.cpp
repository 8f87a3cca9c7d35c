#include "ViewTestSupport.h"

#include "controls/CommandIds.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartKinds.h"
#include "parts/PartList.h"
#include "parts/ScorePart.h"
#include "score/UndoHistory.h"

#include <QAccessible>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace melonta;

namespace {
constexpr uint32_t kLineEnd = 13;
}

TEST_F(ScoreViewTest, typingInQuarterNoteModeGivesNotationCells)
{
    QTest::keyClicks(view.get(), QStringLiteral("1 2 3"));
    const std::vector<uint32_t> expected{testCodeWord(0, '1'), testCodeWord(0, ' '), testCodeWord(0, '2'),
                                         testCodeWord(0, ' '), testCodeWord(0, '3'), kLineEnd};
    EXPECT_EQ(codeWords(), expected);
    EXPECT_EQ(text().cell(0).displayText, QString(QChar(testGlyph(0, '1'))));
    EXPECT_TRUE(text().cell(0).isNotation());
    EXPECT_EQ(text().caret(), 5);
    EXPECT_TRUE(document->undoHistory().canUndo());
    EXPECT_TRUE(document->isModified());
}

TEST_F(ScoreViewTest, typedCharactersFollowTheMode)
{
    struct Case {
        int command;
        QString keys;
        std::vector<uint32_t> words; // without the final line end
    };
    const Case cases[] = {
        {cmd::ModeSixteenth, QStringLiteral("5"), {testCodeWord(2, '5')}},
        {cmd::ModeText, QStringLiteral("a1"), {'a', '1'}},
        {cmd::ModeSixtyFourth, QStringLiteral("~"), {testCodeWord(4, '~')}},
    };
    for (const Case &c : cases) {
        SetUp(); // a fresh document each time
        view->runCommand(c.command);
        QTest::keyClicks(view.get(), c.keys);
        std::vector<uint32_t> words = codeWords();
        words.pop_back();
        EXPECT_EQ(words, c.words) << c.command;
    }
}

TEST_F(ScoreViewTest, shiftSpaceIsTheNarrowSeparatorAndEmptyKeysGiveNothing)
{
    QTest::keyClick(view.get(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(text().cell(0).codeWord, 0x19u);
    // A key the map leaves empty (glyph 0) and Escape type nothing.
    table.loadKeyboardMap(QByteArray());
    QTest::keyClick(view.get(), Qt::Key_7);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(text().cellCount(), 2);
}

TEST_F(ScoreViewTest, tabRepeatsTheUnderscoreOfTheModeOfThePreviousNote)
{
    view->runCommand(cmd::ModeSixteenth);
    QTest::keyClick(view.get(), Qt::Key_1);
    view->runCommand(cmd::ModeQuarter);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    ASSERT_EQ(text().cellCount(), 3);
    EXPECT_EQ(text().cell(1).codeWord, testCodeWord(2, '_'));
    // At the start of the text the quarter-note row is used.
    text().setCaretAndAnchor(0, 0);
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(text().cell(0).codeWord, testCodeWord(0, '_'));
}

TEST_F(ScoreViewTest, backspaceDeleteAndArrows)
{
    QTest::keyClicks(view.get(), QStringLiteral("123"));
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    EXPECT_EQ(codeWords(), (std::vector<uint32_t>{testCodeWord(0, '1'), testCodeWord(0, '2'), kLineEnd}));

    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(text().caret(), 0);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(codeWords(), (std::vector<uint32_t>{testCodeWord(0, '2'), kLineEnd}));
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(text().caret(), 1);

    // Delete before the final line end refuses with a beep, yet is a step.
    const int beeps = services.beeper.count;
    const int stepBefore = document->undoHistory().current();
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(services.beeper.count, beeps + 1);
    EXPECT_EQ(text().cellCount(), 2);
    EXPECT_EQ(document->undoHistory().current(), stepBefore + 1);
}

TEST_F(ScoreViewTest, arrowsCollapseTheSelection)
{
    QTest::keyClicks(view.get(), QStringLiteral("123"));
    text().setCaretAndAnchor(3, 0);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(text().caret(), 2);
    EXPECT_EQ(text().anchor(), 2);
}

TEST_F(ScoreViewTest, undoAndRedoRestoreTheCells)
{
    QTest::keyClicks(view.get(), QStringLiteral("12"));
    const std::vector<uint32_t> two = codeWords();
    QTest::keyClick(view.get(), Qt::Key_3);
    const std::vector<uint32_t> three = codeWords();

    view->runCommand(cmd::EditUndo);
    EXPECT_EQ(codeWords(), two);
    EXPECT_TRUE(view->commandState(cmd::EditRedo).enabled);
    EXPECT_TRUE(view->caretRect().isEmpty()); // hidden until placed again
    view->runCommand(cmd::EditUndo);
    view->runCommand(cmd::EditUndo);
    EXPECT_EQ(text().cellCount(), 1);
    EXPECT_FALSE(view->commandState(cmd::EditUndo).enabled);

    view->runCommand(cmd::EditRedo);
    view->runCommand(cmd::EditRedo);
    view->runCommand(cmd::EditRedo);
    EXPECT_EQ(codeWords(), three);
    EXPECT_FALSE(view->commandState(cmd::EditRedo).enabled);
    // A restored text starts with the caret at its beginning, and typing
    // goes on there.
    EXPECT_EQ(text().caret(), 0);
    QTest::keyClick(view.get(), Qt::Key_4);
    EXPECT_EQ(text().cell(0).codeWord, testCodeWord(0, '4'));
    EXPECT_EQ(text().cellCount(), 5);
}

TEST_F(ScoreViewTest, durationCommandChangesSelectedNotesAndKeepsTheMode)
{
    QTest::keyClicks(view.get(), QStringLiteral("123"));
    text().setCaretAndAnchor(3, 0);
    view->runCommand(cmd::ModeEighth);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(text().cell(i).glyph(), testGlyph(1, '1' + i)) << i;
    EXPECT_TRUE(input.durationPressed(0));
    EXPECT_TRUE(document->undoHistory().canUndo());

    // With nothing selected the command switches the mode.
    text().setCaretAndAnchor(3, 3);
    view->runCommand(cmd::ModeEighth);
    EXPECT_TRUE(input.durationPressed(1));
    EXPECT_EQ(input.statusText(), QStringLiteral("八分音符输入模式"));
    EXPECT_TRUE(view->commandState(cmd::ModeEighth).checked);
    EXPECT_FALSE(view->commandState(cmd::ModeQuarter).checked);

    // Without a score window the mode simply switches.
    InputState alone;
    CMelontaView::runModeCommand(alone, cmd::ModeThirtySecond, nullptr);
    EXPECT_TRUE(alone.durationPressed(3));
}

TEST_F(ScoreViewTest, inputMethodCharacterSwitchesToTextInput)
{
    EXPECT_FALSE(view->testAttribute(Qt::WA_InputMethodEnabled));
    QInputMethodEvent event;
    event.setCommitString(QStringLiteral("音"));
    QCoreApplication::sendEvent(view.get(), &event);
    EXPECT_EQ(text().cell(0).codeWord, uint32_t(u'音'));
    EXPECT_TRUE(input.normalTextPressed());
    EXPECT_TRUE(view->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(text().cell(0).isNotation());
}

TEST_F(ScoreViewTest, statusTextFollowsTheCaret)
{
    QSignalSpy spy(view.get(), &CMelontaView::caretStatusChanged);
    QTest::keyClicks(view.get(), QStringLiteral("12"));
    QTest::keyClick(view.get(), Qt::Key_Left);
    ASSERT_FALSE(spy.isEmpty());
    const QString expected = CMelontaView::formatCaretStatus(1, 2, testGlyph(0, '2'), 1, 1);
    EXPECT_EQ(spy.last().at(0).toString(), expected);
    EXPECT_EQ(view->caretStatusText(), expected);
    EXPECT_EQ(expected, QStringLiteral(" 行:1, 列:2     码:9032             第 1 页 / 共 1 页   "));
}

TEST_F(ScoreViewTest, zoomLimits)
{
    EXPECT_FLOAT_EQ(view->zoom(), 1.4f);
    // An A4 page is 1176 x 1663 pixels at 1.4; the document adds the desk.
    EXPECT_EQ(view->deviceSize(), QSize(1232, 1719));
    for (int i = 0; i < 100; ++i)
        view->runCommand(cmd::ZoomIn);
    EXPECT_FLOAT_EQ(view->zoom(), 10.0f);
    for (int i = 0; i < 200; ++i)
        view->runCommand(cmd::ZoomOut);
    EXPECT_FLOAT_EQ(view->zoom(), 0.2f);
    view->runCommand(cmd::ZoomRestore);
    EXPECT_FLOAT_EQ(view->zoom(), 1.0f);
    view->setZoom(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(view->zoom(), 0.2f);

    // Ctrl+wheel zooms: in for a positive delta, out otherwise.
    view->runCommand(cmd::ZoomRestore);
    const auto wheel = [this](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(100, 100), view->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &event);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(view->zoom(), 1.1f);
    wheel(0, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(view->zoom(), 0.9f);
    const int scrollBefore = view->verticalScrollBar()->value();
    wheel(-120, Qt::NoModifier);
    EXPECT_FLOAT_EQ(view->zoom(), 0.9f);
    EXPECT_GT(view->verticalScrollBar()->value(), scrollBefore);
}

TEST_F(ScoreViewTest, caretIsTwoUnitsWide)
{
    QTest::keyClick(view.get(), Qt::Key_1);
    EXPECT_EQ(view->caretRect().width(), 3); // 2.8 pixels at zoom 1.4
    view->runCommand(cmd::ZoomRestore);
    EXPECT_EQ(view->caretRect().width(), 2);
}

TEST_F(ScoreViewTest, textFlowingOntoASecondPageGrowsTheScrollRange)
{
    const int oneRange = view->verticalScrollBar()->maximum();
    int presses = 0;
    while (text().pageCount() == 1 && presses < 500) {
        QTest::keyClick(view.get(), Qt::Key_Return);
        ++presses;
    }
    ASSERT_EQ(text().pageCount(), 2);
    EXPECT_EQ(document->pageCount(), 2);
    EXPECT_EQ(view->documentSize(), QSize(880, 1188 * 2 + 40));
    EXPECT_EQ(view->verticalScrollBar()->maximum(), oneRange + 1663);
    // The caret was scrolled into view.
    EXPECT_TRUE(view->viewport()->rect().contains(view->caretRect()));

    // Undoing the last line end takes the document back to one page.
    view->runCommand(cmd::EditUndo);
    EXPECT_EQ(document->pageCount(), 1);
    EXPECT_EQ(view->documentSize(), QSize(880, 1228));
    EXPECT_EQ(view->verticalScrollBar()->maximum(), oneRange);
}

TEST_F(ScoreViewTest, firstClickArmsThenClicksPlaceTheCaret)
{
    QTest::keyClicks(view.get(), QStringLiteral("123"));
    const QPoint onFirstCell = view->toDevice(QPointF(text().cell(0).box.left + 1, text().cell(0).box.top + 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onFirstCell);
    EXPECT_EQ(text().caret(), 3); // the first click on a text only arms it
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onFirstCell);
    EXPECT_EQ(text().caret(), 0);
}

TEST_F(ScoreViewTest, handModePansInsteadOfPlacingTheCaret)
{
    view->runCommand(cmd::HandMode);
    EXPECT_TRUE(view->commandState(cmd::HandMode).checked);
    const int before = view->verticalScrollBar()->value();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(100, 300));
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 200), view->viewport()->mapToGlobal(QPointF(100, 200)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(100, 200));
    EXPECT_EQ(view->verticalScrollBar()->value(), before + 100);
    // The right button ends hand mode.
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(100, 200));
    EXPECT_FALSE(view->handMode());
}

TEST_F(ScoreViewTest, pagesNarrowerThanTheWindowAreCentred)
{
    view->resize(2000, 600);
    QCoreApplication::processEvents();
    const int window = view->viewport()->width();
    EXPECT_EQ(view->centringOffset(), (window - 1232) / 2);
    EXPECT_EQ(view->toDevice(QPointF(0, 0)).x(), view->centringOffset());
}

TEST_F(ScoreViewTest, marginDragCommitsOnRelease)
{
    const int stepBefore = document->undoHistory().current();
    view->runCommand(cmd::ZoomRestore);
    view->setMargins(80, 50, 40, 50, false);
    EXPECT_EQ(document->margins().left, 80);
    EXPECT_EQ(document->undoHistory().current(), stepBefore);
    view->setMargins(80, 50, 40, 50, true);
    EXPECT_EQ(text().textRectangle().left, 100);
    EXPECT_EQ(document->undoHistory().current(), stepBefore + 1);
    QTest::keyClick(view.get(), Qt::Key_1);
    EXPECT_EQ(text().cell(0).box.left, 100);
}

TEST_F(ScoreViewTest, pageUpCyclesTheSmartGroupAndRecordsAStep)
{
    // The digits are notes by their descriptors, so they make one group.
    for (int mode = 0; mode < 5; ++mode)
        for (const char key : {'1', '2', '3', '4'})
            services.glyphs.descriptors[testGlyph(mode, key)]
                = QString(QLatin1Char(key)) + QLatin1Char('0') + QString::number(mode);
    view->runCommand(cmd::ModeSmart);
    QTest::keyClicks(view.get(), QStringLiteral(" 1234"));
    // Four notes after a space: four sixteenths.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text().cell(1 + i).glyph(), testGlyph(2, '1' + i)) << i;
    const int stepBefore = document->undoHistory().current();
    QTest::keyClick(view.get(), Qt::Key_PageUp);
    const int modes[] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text().cell(1 + i).glyph(), testGlyph(modes[i], '1' + i)) << i;
    EXPECT_EQ(document->undoHistory().current(), stepBefore + 1);
    view->runCommand(cmd::EditUndo);
    EXPECT_EQ(text().cell(1).glyph(), testGlyph(2, '1'));
}

TEST_F(ScoreViewTest, partsFollowTheirCellsAndTheSnapshotHoldsThem)
{
    QTest::keyClicks(view.get(), QStringLiteral("12"));
    const Box cell = text().cell(1).box;
    ScorePart &part = document->parts().add(ScorePart::create(PartKind::Line));
    part.rect = Box{cell.left + 1, cell.top + 1, cell.left + 41, cell.top + 21};
    part.anchorMode = AnchorMode::TopLeft;
    NoteAnchoring::attachToCells(document->parts(), text(), false);
    document->undoHistory().recordStep();
    const Box before = part.rect;

    text().setCaretAndAnchor(0, 0);
    QTest::keyClick(view.get(), Qt::Key_9);
    const int dx = text().cell(2).box.left - cell.left;
    ASSERT_GT(dx, 0);
    const ScorePart &moved = document->parts().at(0);
    EXPECT_EQ(moved.rect, (Box{before.left + dx, before.top, before.right + dx, before.bottom}));
    EXPECT_EQ(document->parts().selectedCount(), 0);

    // Undo brings back the part where it was, redo where it followed to.
    view->runCommand(cmd::EditUndo);
    EXPECT_EQ(document->parts().at(0).rect, before);
    view->runCommand(cmd::EditRedo);
    EXPECT_EQ(document->parts().at(0).rect.left, before.left + dx);
}

TEST_F(ScoreViewTest, enterBelongsToTheCurrentPart)
{
    std::vector<ScorePart *> sheets;
    QObject::connect(view.get(), &CMelontaView::partPropertiesRequested,
                     [&sheets](ScorePart *part) { sheets.push_back(part); });
    ScorePart &part = document->parts().add(ScorePart::create(PartKind::Line));
    document->parts().setCurrent(&part);
    QTest::keyClick(view.get(), Qt::Key_Return); // the part's property sheet
    EXPECT_EQ(text().cellCount(), 1);
    EXPECT_EQ(sheets, (std::vector<ScorePart *>{&part}));
    // Selected but not current: a beep and nothing else.
    document->parts().setCurrent(nullptr);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(text().cellCount(), 1);
    EXPECT_EQ(services.beeper.count, 1);
    EXPECT_EQ(sheets.size(), 1u);
    // Without selected parts Enter ends the line.
    document->parts().clearSelection();
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(text().cellCount(), 2);
}

TEST_F(ScoreViewTest, doubleClickOnAPartAsksForItsSheetLockedOrNot)
{
    std::vector<ScorePart *> sheets;
    QObject::connect(view.get(), &CMelontaView::partPropertiesRequested,
                     [&sheets](ScorePart *part) { sheets.push_back(part); });
    ScorePart created = ScorePart::create(PartKind::Line);
    created.rect = {100, 100, 300, 200};
    created.setBit(PartStyle::Locked, true);
    ScorePart &part = document->parts().add(created);
    document->parts().clearSelection();
    const QPoint inside = view->toDevice(QPointF(200, 150));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(sheets, (std::vector<ScorePart *>{&part}));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->toDevice(QPointF(400, 150)));
    EXPECT_EQ(sheets.size(), 1u);
}

TEST_F(ScoreViewTest, scrollIntoViewLeavesAMarginWhenScrollingBack)
{
    QScrollBar *v = view->verticalScrollBar();
    const int ch = view->viewport()->height();
    struct Case {
        QRect rect;
        int expectedChange; // of the vertical position
        bool scrolled;
    };
    const Case cases[] = {
        {QRect(10, 100, 3, 40), 0, false}, // visible
        {QRect(10, ch - 20, 3, 40), 20, true}, // below: just enough
        {QRect(10, -100, 3, 40), -140, true}, // above: one height more
        {QRect(10, -100, 3, ch + 10), 0, false}, // taller than the window
    };
    for (const Case &c : cases) {
        v->setValue(500);
        EXPECT_EQ(view->scrollIntoView(c.rect), c.scrolled) << c.rect.y();
        EXPECT_EQ(v->value(), 500 + c.expectedChange) << c.rect.y();
    }
}

TEST_F(ScoreViewTest, draggingSelectsFromTheClickToThePointer)
{
    QTest::keyClicks(view.get(), QStringLiteral("1234"));
    const auto centreOf = [this](int index) {
        const Box b = text().cell(index).box;
        return view->toDevice(QPointF((b.left + b.right) / 2.0 - 2, (b.top + b.bottom) / 2.0));
    };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(0)); // arms the text
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centreOf(1));
    EXPECT_EQ(text().caret(), 1);
    QMouseEvent move(QEvent::MouseMove, QPointF(centreOf(3)), view->viewport()->mapToGlobal(QPointF(centreOf(3))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centreOf(3));
    EXPECT_EQ(text().anchor(), 1);
    EXPECT_EQ(text().caret(), 3);
    EXPECT_EQ(text().selectionLength(), 2);
}

TEST_F(ScoreViewTest, chordsTypeNoControlCodes)
{
    QTest::keyClick(view.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(text().cellCount(), 1);
    // Ctrl+Enter gives the distributed line end, Enter the left-aligned one.
    QTest::keyClick(view.get(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(codeWords(), (std::vector<uint32_t>{10, 13, kLineEnd}));
}

TEST_F(ScoreViewTest, pendingPaletteSymbolShowsTheCrossAndEndsHandMode)
{
    view->setHandMode(true);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::OpenHandCursor);
    input.setPendingKind(0x8F21);
    EXPECT_FALSE(view->handMode());
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::CrossCursor);
    // The right button drops the pending symbol.
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(input.pendingKind(), 0);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ScoreViewTest, assistiveTechnologySeesANamedDocument)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view.get());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Document);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("简谱"));
}

TEST_F(ScoreViewTest, shiftArrowsExtendTheSelectionAndHomeEndMoveTheCaret)
{
    QTest::keyClicks(view.get(), QStringLiteral("123"));
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(text().caret(), 1);
    EXPECT_EQ(text().anchor(), 3);
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_EQ(text().caret(), 0);
    EXPECT_EQ(text().anchor(), 0);
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(text().caret(), 3);
    EXPECT_EQ(text().anchor(), 0);
}
