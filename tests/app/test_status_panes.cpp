// The mode and caret panes of the status bar follow the state of now: after
// a click or arrow key switches between text and notes, after undo, and
// after the last score closes.
#include "MainWindowFixture.h"

#include <QTest>

using namespace melonta;

namespace {

TEST_F(MainWindowTest, modePaneFollowsACaretMoveBetweenTextAndNotes)
{
    frame->newScore();
    run(cmd::ModeText);
    QTest::keyClicks(view(), QStringLiteral("a"));
    run(cmd::ModeQuarter);
    QTest::keyClicks(view(), QStringLiteral("1"));
    ASSERT_EQ(text().cellCount(), 3);

    QTest::keyClick(view(), Qt::Key_Left); // after the text cell
    EXPECT_EQ(frame->statusPaneText(CMainFrame::PaneMode), QStringLiteral("普通字符输入模式"));
    QTest::keyClick(view(), Qt::Key_Right); // after the note again: note input
    EXPECT_TRUE(inputState().noteInput());
    EXPECT_EQ(frame->statusPaneText(CMainFrame::PaneMode), QStringLiteral("四分音符输入模式"));
}

TEST_F(MainWindowTest, caretPaneIsRefreshedAfterUndoAndEmptiedWhenTheLastScoreCloses)
{
    frame->newScore();
    QTest::keyClicks(view(), QStringLiteral("12"));
    const QString typed = frame->statusPaneText(CMainFrame::PaneCaret);
    run(cmd::EditUndo);
    QCoreApplication::processEvents();
    EXPECT_NE(frame->statusPaneText(CMainFrame::PaneCaret), typed);
    EXPECT_EQ(frame->statusPaneText(CMainFrame::PaneCaret), view()->caretStatusText());

    nextQuestionAnswer = QMessageBox::No;
    run(cmd::FileClose);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->activeChild() == nullptr; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->statusPaneText(CMainFrame::PaneCaret).isEmpty());
}

} // namespace
