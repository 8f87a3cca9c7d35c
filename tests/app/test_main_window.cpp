// The main window driven as a user would: menus, typing notes, editing keys,
// undo and redo, saving, closing and reopening, the status panes, zoom
// limits, recent files, dropped files and the margin rulers.
#include "MainWindowFixture.h"
#include "app/HelpWindow.h"

#include "app/RecentFiles.h"
#include "app/SplashWindow.h"
#include "controls/MarginRuler.h"
#include "input/InputState.h"
#include "input/KeyTranslationTable.h"

#include <QAccessible>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace melonta {
namespace {

// Strips a mnemonic such as "(&F)" from the end of a title, so menu titles compare without their
// access keys.
QStringList withoutMnemonics(QStringList titles)
{
    for (QString &t : titles)
        t.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return titles;
}

TEST_F(MainWindowTest, menuBarSwitchesBetweenNoScoreAndScoreMenus)
{
    EXPECT_FALSE(frame->showsScoreMenus());
    EXPECT_EQ(withoutMnemonics(frame->menuTitles()),
              (QStringList{QStringLiteral("文件"), QStringLiteral("查看"), QStringLiteral("帮助")}));
    // The same toolbar command has a different text depending on whether a score is open.
    EXPECT_EQ(frame->action(cmd::ViewToolbar)->text(), QStringLiteral("工具栏(&T)"));

    frame->newScore();
    EXPECT_TRUE(frame->showsScoreMenus());
    EXPECT_EQ(
        withoutMnemonics(frame->menuTitles()),
        (QStringList{QStringLiteral("文件"), QStringLiteral("编辑"), QStringLiteral("格式"), QStringLiteral("工具"),
                     QStringLiteral("查看"), QStringLiteral("窗口"), QStringLiteral("帮助")}));
    EXPECT_EQ(frame->action(cmd::ViewToolbar)->text(), QStringLiteral("常用工具栏(&T)"));

    run(cmd::FileClose);
    // The window closes through deferred deletion, so events must run before it is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->childFrames().size(), 0);
    EXPECT_FALSE(frame->showsScoreMenus());
}

TEST_F(MainWindowTest, commandsCarryTheirTextsAndAccelerators)
{
    struct Case {
        int id;
        const char16_t *text;
        QList<QKeySequence> keys;
    };
    const Case cases[] = {
        {cmd::FileNew, u"新建(&N)", {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {cmd::FileOpen, u"打开(&O)...", {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {cmd::FileSave, u"保存(&S)", {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {cmd::FilePrint, u"打印(&P)...", {QKeySequence(Qt::CTRL | Qt::Key_P)}},
        {cmd::EditUndo, u"撤消(&U)", {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
        {cmd::EditRedo, u"重做(&R)", {QKeySequence(Qt::CTRL | Qt::Key_Y)}},
        {cmd::EditCut, u"剪切(&T)", {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
        {cmd::EditCopy, u"复制(&C)", {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {cmd::EditPaste, u"粘贴(&P)", {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        {cmd::SelectAll, u"全选(所有)(&F)", {QKeySequence(Qt::CTRL | Qt::Key_A)}},
        {cmd::AlignDistributed, u"分散对齐(&J)", {QKeySequence(Qt::CTRL | Qt::Key_J)}},
        {cmd::ModeText, u"正常文本输入", {QKeySequence(Qt::Key_F4)}},
        {cmd::ModeQuarter, u"四分音符输入", {QKeySequence(Qt::Key_F5)}},
        {cmd::ModeSmart, u"智能输入模式", {QKeySequence(Qt::Key_F10)}},
        {cmd::CodeInput, u"编码输入", {QKeySequence(Qt::Key_F11)}},
        {cmd::ZoomIn,
         u"放大显示",
         {QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))}},
        {cmd::ZoomRestore,
         u"还原显示",
         {QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_0))}},
        {cmd::PartAlignLeft, u"左对齐", {QKeySequence(Qt::CTRL | Qt::Key_Left)}},
        {cmd::ViewFormatBar, u"字体工具栏(&F)", {}},
        {cmd::ViewSymbolBar, u"符号工具栏(&S)", {}},
        {cmd::KeyboardDefinition, u"键盘定义(&K)", {}},
        {cmd::HelpManual, u"使用帮助", {}},
        {cmd::AppAbout, u"关于 Brelot(&A)...", {}},
    };
    // Keys are compared as a list in order, so the first shortcut in each case is also the one
    // menus show.
    for (const Case &c : cases) {
        QAction *action = frame->action(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(action->text(), QString::fromUtf16(c.text)) << c.id;
        EXPECT_EQ(action->shortcuts(), c.keys) << c.id;
    }
    EXPECT_EQ(frame->action(cmd::ModeQuarter)->statusTip(), QStringLiteral("四分音符输入"));
    // The tool tip is the text followed by two spaces, a label, two spaces and the key's name.
    EXPECT_EQ(frame->action(cmd::ModeQuarter)->toolTip(), QStringLiteral("四分音符输入  快捷键  F5"));
    // The trailing space is part of this tool tip's text.
    EXPECT_EQ(frame->action(cmd::PlayAll)->toolTip(), QStringLiteral("播放所有乐曲 "));
}

TEST_F(MainWindowTest, commandsOfMissingFeaturesAreDisabledAndFileCommandsFollowTheScore)
{
    // Without a score, only file creation and opening make sense.
    EXPECT_TRUE(enabled(cmd::FileNew));
    EXPECT_FALSE(enabled(cmd::FileSave));
    EXPECT_FALSE(enabled(cmd::FileClose));
    frame->newScore();
    EXPECT_TRUE(enabled(cmd::FileSave));
    EXPECT_TRUE(enabled(cmd::FileSaveAs));
    EXPECT_FALSE(enabled(cmd::EditUndo));
    EXPECT_FALSE(enabled(cmd::EditRedo));
    EXPECT_TRUE(enabled(cmd::ZoomIn));
}

TEST_F(MainWindowTest, statusBarHasSixPanesWithModeAndCaretTexts)
{
    EXPECT_EQ(frame->statusPaneText(CMainFrame::PanePrompt), QStringLiteral("就绪"));
    EXPECT_EQ(frame->statusPaneText(CMainFrame::PaneMode), QStringLiteral("四分音符输入模式"));
    // The four panes from Caps to Scroll are labels named statusPane plus their number.
    for (int pane = CMainFrame::PaneCaps; pane <= CMainFrame::PaneScroll; ++pane)
        EXPECT_NE(frame->findChild<QLabel *>(QStringLiteral("statusPane%1").arg(pane)), nullptr);

    frame->newScore();
    QTest::keyClicks(view(), QStringLiteral("12"));
    // The expected text comes from the view's own formatter, so this checks the values passed to
    // it rather than the wording.
    EXPECT_EQ(frame->statusPaneText(CMainFrame::PaneCaret), CMelontaView::formatCaretStatus(1, 3, 13, 1, 1));
    QTest::keyClick(view(), Qt::Key_Left);
    const uint16_t second = text().cell(1).glyph();
    EXPECT_EQ(frame->statusPaneText(CMainFrame::PaneCaret), CMelontaView::formatCaretStatus(1, 2, second, 1, 1));
    // The glyph code appears as four upper-case hex digits, padded with zeros.
    EXPECT_TRUE(frame->statusPaneText(CMainFrame::PaneCaret)
                    .contains(QStringLiteral("码:%1").arg(second, 4, 16, QLatin1Char('0')).toUpper()));

    run(cmd::ModeText);
    EXPECT_EQ(frame->statusPaneText(CMainFrame::PaneMode), QStringLiteral("普通字符输入模式"));
    run(cmd::ModeSmart);
    EXPECT_EQ(frame->statusPaneText(CMainFrame::PaneMode), QStringLiteral("智能输入模式"));
    // The input mode outlives the window, so the test leaves it as it found it.
    run(cmd::ModeQuarter);
}

// The whole editing round: type, delete, move, undo, redo, save, close, reopen.
TEST_F(MainWindowTest, typedNotesSurviveEditingSavingAndReopening)
{
    run(cmd::ModeQuarter);
    frame->newScore();
    const KeyTranslationTable &table = frame->keyTranslationTable();
    const uint16_t one = glyphOf(table.entry(0, '1'));
    const uint16_t two = glyphOf(table.entry(0, '2'));
    const uint16_t three = glyphOf(table.entry(0, '3'));
    const uint16_t space = glyphOf(table.entry(0, ' '));
    // Glyphs come from the key table, so the test holds whatever the table maps the digits to.
    ASSERT_NE(one, '1') << "the keyboard map turns digits into notation glyphs";

    QTest::keyClicks(view(), QStringLiteral("1 2 3"));
    EXPECT_EQ(glyphs(), (std::vector<uint16_t>{one, space, two, space, three}));
    EXPECT_TRUE(text().cell(0).isNotation());
    // The cell keeps the key that made it, beside its glyph.
    EXPECT_EQ(inputKeyOf(text().cell(0).codeWord), '1');
    EXPECT_TRUE(child()->isModified());
    EXPECT_TRUE(enabled(cmd::EditUndo));

    QTest::keyClick(view(), Qt::Key_Backspace);
    EXPECT_EQ(glyphs(), (std::vector<uint16_t>{one, space, two, space}));
    QTest::keyClick(view(), Qt::Key_Left);
    QTest::keyClick(view(), Qt::Key_Left);
    // Two steps left from the end, position 4, put the caret before the second note.
    EXPECT_EQ(text().caret(), 2);
    QTest::keyClicks(view(), QStringLiteral("3"));
    EXPECT_EQ(glyphs(), (std::vector<uint16_t>{one, space, three, two, space}));

    // The first undo removes the inserted "3"; the second brings back the "3" that Backspace
    // removed.
    frame->action(cmd::EditUndo)->trigger();
    EXPECT_EQ(glyphs(), (std::vector<uint16_t>{one, space, two, space}));
    frame->action(cmd::EditUndo)->trigger();
    EXPECT_EQ(glyphs(), (std::vector<uint16_t>{one, space, two, space, three}));
    EXPECT_TRUE(enabled(cmd::EditRedo));
    // Redo repeats the Backspace, leaving four cells again.
    frame->action(cmd::EditRedo)->trigger();
    EXPECT_EQ(glyphs(), (std::vector<uint16_t>{one, space, two, space}));

    nextDialogAnswer = path(QStringLiteral("song"));
    // Exactly one dialog is shown, and ".mlo" is appended to the bare name.
    run(cmd::FileSave); // new score: asks for a name, adds the extension
    ASSERT_EQ(dialogCalls.size(), 1);
    EXPECT_EQ(child()->filePath(), path(QStringLiteral("song.mlo")));
    EXPECT_FALSE(child()->isModified());
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();

    run(cmd::FileClose);
    QCoreApplication::processEvents();
    EXPECT_TRUE(questions.isEmpty()) << "a saved score closes without asking";
    ASSERT_TRUE(frame->childFrames().isEmpty());
    // The file just closed heads the recent list, which FileMru1 reopens below.
    EXPECT_EQ(frame->recentFiles().files().value(0), path(QStringLiteral("song.mlo")));

    run(cmd::FileMru1);
    ASSERT_NE(child(), nullptr);
    EXPECT_EQ(glyphs(), (std::vector<uint16_t>{one, space, two, space}));
    EXPECT_EQ(inputKeyOf(text().cell(2).codeWord), '2');
    EXPECT_FALSE(child()->isModified());
}

TEST_F(MainWindowTest, closingAModifiedScoreAsksAndHonoursTheAnswer)
{
    frame->newScore();
    QTest::keyClicks(view(), QStringLiteral("5"));
    ASSERT_TRUE(child()->isModified());
    const QString name = child()->displayName();

    // Cancel keeps the window, and the question names the score.
    nextQuestionAnswer = QMessageBox::Cancel;
    run(cmd::FileClose);
    EXPECT_EQ(questions, QStringList{name});
    EXPECT_EQ(frame->childFrames().size(), 1);

    // "Yes" on a new score asks for a name; cancelling that keeps the window.
    nextQuestionAnswer = QMessageBox::Yes;
    // An empty answer stands for a cancelled file dialog.
    nextDialogAnswer.clear();
    run(cmd::FileClose);
    EXPECT_EQ(frame->childFrames().size(), 1);

    // This time the score is saved under the answer and then closed.
    nextDialogAnswer = path(QStringLiteral("kept.mlo"));
    run(cmd::FileClose);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->childFrames().isEmpty());
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("kept.mlo"))));

    frame->newScore();
    QTest::keyClicks(view(), QStringLiteral("6"));
    // No discards the edit, and closing all windows succeeds.
    nextQuestionAnswer = QMessageBox::No;
    EXPECT_TRUE(frame->closeAllScores());
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->childFrames().isEmpty());
    EXPECT_EQ(CMainFrame::saveQuestionText(QStringLiteral("简谱1")), QStringLiteral("是否保存对“简谱1”的更改?"));
}

TEST_F(MainWindowTest, unreadableFilesAreReportedAndOpenNothing)
{
    struct Case {
        const char *name;
        QByteArray contents;
    };
    // An empty file, a two-byte file and a 300-byte filler each must be refused.
    const Case cases[] = {
        {"empty.mlo", QByteArray()},
        {"short.mlo", QByteArray("\x10\x00", 2)},
        {"garbage.mlo", QByteArray(300, '\x7f')},
    };
    for (const Case &c : cases) {
        QFile file(path(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.contents);
        file.close();
        messages().clear();
        EXPECT_EQ(frame->openScore(file.fileName()), nullptr) << c.name;
        EXPECT_EQ(messages().size(), 1) << c.name;
        EXPECT_TRUE(frame->childFrames().isEmpty()) << c.name;
        // A file that failed to open is not added to the recent list.
        EXPECT_FALSE(frame->recentFiles().files().contains(file.fileName())) << c.name;
    }
    messages().clear();
    EXPECT_EQ(frame->openScore(path(QStringLiteral("missing.mlo"))), nullptr);
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(MainWindowTest, failedSaveKeepsTheScoreModifiedAndSaysWhy)
{
    frame->newScore();
    QTest::keyClicks(view(), QStringLiteral("1"));
    // The folder does not exist, so the write fails.
    nextDialogAnswer = path(QStringLiteral("no-such-folder/song.mlo"));
    run(cmd::FileSaveAs);
    EXPECT_EQ(messages().size(), 1);
    EXPECT_TRUE(child()->isModified());
    // A failed Save As does not give the score the new path.
    EXPECT_TRUE(child()->filePath().isEmpty());
}

TEST_F(MainWindowTest, openingTheSameFileTwiceActivatesItsWindow)
{
    frame->newScore();
    nextDialogAnswer = path(QStringLiteral("once.mlo"));
    run(cmd::FileSaveAs);
    CChildFrame *first = child();
    frame->newScore();
    // The file already open is only activated, so no third window appears.
    EXPECT_EQ(frame->openScore(path(QStringLiteral("once.mlo"))), first);
    EXPECT_EQ(frame->childFrames().size(), 2);
}

TEST_F(MainWindowTest, zoomCommandsStopAtTheLimits)
{
    frame->newScore();
    // New scores open at 1.4, not at 1.0.
    EXPECT_FLOAT_EQ(view()->zoom(), 1.4f);
    for (int i = 0; i < 100; ++i)
        run(cmd::ZoomIn);
    // 100 steps are enough to reach the upper limit, where zoom stops at 10.
    EXPECT_FLOAT_EQ(view()->zoom(), 10.0f);
    for (int i = 0; i < 200; ++i)
        run(cmd::ZoomOut);
    EXPECT_FLOAT_EQ(view()->zoom(), 0.2f);
    // Restore returns to 1.0, not to the 1.4 a new score starts at.
    run(cmd::ZoomRestore);
    EXPECT_FLOAT_EQ(view()->zoom(), 1.0f);
}

TEST_F(MainWindowTest, recentFilesKeepTheNewestFour)
{
    RecentFiles recent(path(QStringLiteral("recent.ini")));
    for (int i = 1; i <= 5; ++i)
        recent.add(path(QStringLiteral("s%1.mlo").arg(i)));
    // Adding s3 again moves it to the front without a duplicate, giving s3, s5, s4, s2.
    recent.add(path(QStringLiteral("s3.mlo")));
    const QStringList expected{path(QStringLiteral("s3.mlo")), path(QStringLiteral("s5.mlo")),
                               path(QStringLiteral("s4.mlo")), path(QStringLiteral("s2.mlo"))};
    EXPECT_EQ(recent.files(), expected);
    // A fresh object over the same ini file reads the same list.
    EXPECT_EQ(RecentFiles(path(QStringLiteral("recent.ini"))).files(), expected) << "kept across runs";
    EXPECT_TRUE(recent.menuText(0).startsWith(QStringLiteral("&1 ")));
    // Only four entries exist, so index 4 has no menu text.
    EXPECT_TRUE(recent.menuText(4).isEmpty());
}

TEST_F(MainWindowTest, droppedScoreFilesOpenAndOtherFilesAreIgnored)
{
    frame->newScore();
    nextDialogAnswer = path(QStringLiteral("dropped.mlo"));
    run(cmd::FileSaveAs);
    run(cmd::FileClose);
    QCoreApplication::processEvents();
    QFile other(path(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path(QStringLiteral("notes.txt"))),
                  QUrl::fromLocalFile(path(QStringLiteral("dropped.mlo")))});
    // The window must accept the drag entering before it is sent the drop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &drop);
    // Only the score opens, and the text file is skipped without a message.
    ASSERT_EQ(frame->childFrames().size(), 1);
    EXPECT_EQ(child()->filePath(), path(QStringLiteral("dropped.mlo")));
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(MainWindowTest, hidingAndShowingTheFormatBarKeepsItsBoxes)
{
    frame->newScore();
    QToolBar *bar = frame->formatToolBar();
    QComboBox *noteSize = frame->formatBox(cmd::NoteSizeBox);
    ASSERT_NE(noteSize, nullptr);
    EXPECT_EQ(noteSize->count(), 27);
    // 27 entries, with 24 points shown by default.
    EXPECT_EQ(noteSize->currentText(), QStringLiteral("24点"));
    EXPECT_EQ(frame->formatBox(cmd::NoteFontBox)->itemText(2), QStringLiteral("简谱字体(密集)"));
    run(cmd::ViewFormatBar);
    EXPECT_FALSE(bar->isVisible());
    // Check marks only follow the bar's visibility after updateActions().
    frame->updateActions();
    EXPECT_FALSE(frame->action(cmd::ViewFormatBar)->isChecked());
    run(cmd::ViewFormatBar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(noteSize->isVisible());
    // The boxes return on the same bar, not re-created elsewhere.
    EXPECT_EQ(noteSize->parentWidget(), bar);
    EXPECT_TRUE(frame->colourButton()->isVisible());
    frame->updateActions();
    EXPECT_TRUE(frame->action(cmd::ViewFormatBar)->isChecked());

    // Normal text input shows the text pair in place of the note pair.
    run(cmd::ModeText);
    QCoreApplication::processEvents(); // the bar lays its widgets out lazily
    EXPECT_TRUE(frame->formatBox(cmd::TextSizeBox)->isVisible());
    EXPECT_FALSE(noteSize->isVisible());
    run(cmd::ModeQuarter);
    QCoreApplication::processEvents();
    EXPECT_TRUE(noteSize->isVisible());
}

TEST_F(MainWindowTest, formatToolsChangeTheSelectionAndTheTypingFormat)
{
    run(cmd::ModeQuarter);
    frame->newScore();
    QTest::keyClicks(view(), QStringLiteral("123"));
    // Selects the first two of the three typed notes.
    text().setCaretAndAnchor(0, 2); // the first two notes

    QComboBox *size = frame->formatBox(cmd::NoteSizeBox);
    size->setCurrentIndex(size->findText(QStringLiteral("36点")));
    emit size->activated(size->currentIndex());
    // 36 points: 36 × 96 / 72 = 48, stored as -48.
    EXPECT_EQ(text().cell(0).font.height, -48);
    EXPECT_EQ(text().cell(1).font.height, -48);
    EXPECT_NE(text().cell(2).font.height, -48) << "outside the selection";
    // The typing format takes the new height too, so notes typed next match.
    EXPECT_EQ(inputState().currentFormat()->height, -48);

    run(cmd::FormatBold);
    EXPECT_EQ(text().cell(0).font.weight, 700);
    frame->updateActions();
    EXPECT_TRUE(frame->action(cmd::FormatBold)->isChecked());

    QComboBox *face = frame->formatBox(cmd::NoteFontBox);
    face->setCurrentIndex(1);
    emit face->activated(1);
    EXPECT_EQ(text().cell(1).font.faceName(), QStringLiteral("Melonta1"));
    // A new face keeps the selection's size.
    EXPECT_EQ(text().cell(1).font.height, -48) << "a new face keeps the size";

    frame->setCurrentColour(0x0000FF);
    // The colour applies to the selection and to the typing state alike.
    EXPECT_EQ(text().cell(0).colour, 0x0000FFu);
    EXPECT_EQ(inputState().currentColour(), 0x0000FFu);
    EXPECT_TRUE(enabled(cmd::EditUndo));

    // Bold, face, size and colour are put back, because InputState is shared across tests.
    frame->setCurrentColour(0);
    run(cmd::FormatBold);
    face->setCurrentIndex(0);
    emit face->activated(0);
    size->setCurrentIndex(InputState::kInitialNoteSizeEntry);
    emit size->activated(size->currentIndex());
}

// A checkable command runs once however it is reached: a click on its
// toolbar button, the Toggle that assistive technology offers on that button
// (which flips the check without triggering), the action toggled in code, or
// the menu. Afterwards exactly the command's state is shown checked.
TEST_F(MainWindowTest, checkableCommandsActOnceWhetherClickedToggledOrChosen)
{
    frame->newScore();
    run(cmd::ModeQuarter);
    const int modeIds[] = {cmd::ModeText,         cmd::ModeQuarter,     cmd::ModeEighth, cmd::ModeSixteenth,
                           cmd::ModeThirtySecond, cmd::ModeSixtyFourth, cmd::ModeSmart};
    // Lists the modes whose actions are checked; exactly one is expected after each step.
    auto checkedModes = [&] {
        QList<int> ids;
        for (int id : modeIds)
            if (frame->action(id)->isChecked())
                ids << id;
        return ids;
    };
    auto button
        = [&](int id) { return qobject_cast<QToolButton *>(frame->mainToolBar()->widgetForAction(frame->action(id))); };
    // A failed ASSERT here returns only from the lambda; the test carries on with the checks that
    // follow.
    auto accessibleToggle = [&](int id) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button(id));
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };

    accessibleToggle(cmd::ModeEighth);
    // Eighth notes are duration 1 here and sixteenths are 2, as the checks below show.
    EXPECT_TRUE(inputState().durationPressed(1));
    EXPECT_EQ(checkedModes(), QList<int>{cmd::ModeEighth});
    EXPECT_TRUE(button(cmd::ModeEighth)->isChecked());
    EXPECT_FALSE(button(cmd::ModeQuarter)->isChecked());

    // Toggling the pressed button again keeps the mode, and it stays pressed.
    accessibleToggle(cmd::ModeEighth);
    EXPECT_TRUE(inputState().durationPressed(1));
    EXPECT_EQ(checkedModes(), QList<int>{cmd::ModeEighth});
    EXPECT_TRUE(button(cmd::ModeEighth)->isChecked());

    // toggle() flips the check without triggering, yet the mode must still change.
    frame->action(cmd::ModeText)->toggle();
    EXPECT_TRUE(inputState().normalTextPressed());
    EXPECT_EQ(checkedModes(), QList<int>{cmd::ModeText});

    QTest::mouseClick(button(cmd::ModeSmart), Qt::LeftButton);
    EXPECT_TRUE(inputState().smartPressed());
    EXPECT_EQ(checkedModes(), QList<int>{cmd::ModeSmart});

    frame->action(cmd::ModeSixteenth)->trigger();
    EXPECT_TRUE(inputState().durationPressed(2));
    EXPECT_EQ(checkedModes(), QList<int>{cmd::ModeSixteenth});

    // A command that flips a state shows whether it ran once or twice.
    accessibleToggle(cmd::HandMode);
    // One flip by the accessible toggle turns hand mode on; a second run would have turned it off
    // again.
    EXPECT_TRUE(view()->handMode());
    EXPECT_TRUE(frame->action(cmd::HandMode)->isChecked());
    frame->action(cmd::HandMode)->trigger();
    EXPECT_FALSE(view()->handMode());
    EXPECT_FALSE(frame->action(cmd::HandMode)->isChecked());
    // toggle() on the status bar action hides the bar, just as a trigger would.
    frame->action(cmd::ViewStatusBar)->toggle();
    EXPECT_FALSE(frame->statusBar()->isVisible());
    EXPECT_FALSE(frame->action(cmd::ViewStatusBar)->isChecked());
    frame->action(cmd::ViewStatusBar)->trigger();
    EXPECT_TRUE(frame->statusBar()->isVisible());
    EXPECT_TRUE(frame->action(cmd::ViewStatusBar)->isChecked());

    run(cmd::ModeQuarter);
}

TEST_F(MainWindowTest, rulersFollowTheShowRulerSettingOfNewWindows)
{
    AppSettings &settings = AppSettings::instance();
    // The setting is global, so it is put back at the end.
    const int saved = settings.showRuler();
    settings.setShowRuler(0);
    CChildFrame *plain = frame->newScore();
    EXPECT_EQ(plain->horizontalRuler(), nullptr);
    EXPECT_EQ(plain->verticalRuler(), nullptr);
    settings.setShowRuler(1);
    EXPECT_EQ(plain->horizontalRuler(), nullptr) << "existing windows keep their layout";
    CChildFrame *ruled = frame->newScore();
    EXPECT_NE(ruled->horizontalRuler(), nullptr);
    EXPECT_NE(ruled->verticalRuler(), nullptr);
    settings.setShowRuler(saved);
}

TEST_F(MainWindowTest, draggingTheLeftMarginMarkerMovesTheMargin)
{
    AppSettings::instance().setShowRuler(1);
    CChildFrame *score = frame->newScore();
    // Lets the window lay out, so the ruler has a size and its marker has a position.
    QCoreApplication::processEvents();
    MarginRuler *ruler = score->horizontalRuler();
    ASSERT_NE(ruler, nullptr);
    const int before = score->document()->margins().left;
    const double marker = ruler->markerPosition(true);
    ASSERT_GT(marker, 0);
    const double scale = view()->scale();
    // The press lands on the marker, halfway down the ruler's thickness.
    const QPoint from(static_cast<int>(std::lround(marker)), MarginRuler::kThickness / 2);
    const QPoint to = from + QPoint(static_cast<int>(std::lround(20 * scale)), 0); // 20 units = 5 mm
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(ruler, to);
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, to);
    // A tolerance of 1 allows for the pixel-to-unit rounding of the drag.
    EXPECT_NEAR(score->document()->margins().left, before + 20, 1);
    EXPECT_NEAR(ruler->markerPosition(true), to.x(), 1.5);
    EXPECT_TRUE(score->isModified());
    EXPECT_TRUE(enabled(cmd::EditUndo));
}

TEST_F(MainWindowTest, helpShowsTheManualInsideAndOpensTheShippedFolders)
{
    QList<QUrl> opened;
    bool openerSucceeds = true;
    // Records links instead of handing them to the desktop, and lets the test choose whether
    // opening succeeds.
    frame->setUrlOpener([&](const QUrl &url) {
        opened << url;
        return openerSucceeds;
    });
    // The manual opens in a window inside the program, so nothing goes to the opener.
    run(cmd::HelpManual);
    auto *help = frame->findChild<HelpWindow *>();
    ASSERT_NE(help, nullptr) << messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->pageTitle(), QStringLiteral("Melonta 使用帮助"));
    EXPECT_TRUE(opened.isEmpty());

    run(cmd::HelpDownload);
    run(cmd::SampleDownload);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(CMainFrame::docsFolder()));
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(CMainFrame::examplesFolder()));
    // The examples folder is expected to hold a sample score.
    EXPECT_TRUE(QFileInfo::exists(QDir(CMainFrame::examplesFolder()).filePath(QStringLiteral("twinkle.mlo"))));
    EXPECT_TRUE(messages().isEmpty());

    // Without a program for folders the user is told where they are.
    openerSucceeds = false;
    run(cmd::SampleDownload);
    ASSERT_EQ(messages().size(), 1);
    // The message gives the folder in the platform's native separators.
    EXPECT_TRUE(messages().first().contains(QDir::toNativeSeparators(CMainFrame::examplesFolder())));
}

TEST_F(MainWindowTest, everyToolbarButtonHasAPicture)
{
    for (QToolBar *bar : {frame->mainToolBar(), frame->partToolBar(), frame->formatToolBar()}) {
        for (QAction *a : bar->actions()) {
            // Separators and actions without a command id are not command buttons.
            if (a->isSeparator() || !a->data().isValid())
                continue;
            // Draws the icon at 24 × 24 and counts the pixels with any opacity; more than 10 rules
            // out an empty icon.
            const QImage picture = a->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
            int inked = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    inked += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
            EXPECT_GT(inked, 10) << "blank picture for command " << a->data().toInt();
        }
    }
}

TEST_F(MainWindowTest, viewContextMenuOffersEditingAndInputModes)
{
    QMenu *menu = frame->viewContextMenu();
    ASSERT_NE(menu, nullptr);
    QList<int> ids;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            ids << a->data().toInt();
    for (int id : {cmd::EditUndo, cmd::EditRedo, cmd::EditCut, cmd::EditCopy, cmd::EditPaste, cmd::EditDelete,
                   cmd::ModeText, cmd::ModeQuarter, cmd::ModeThirtySecond, cmd::CodeInput, cmd::AlignLeft,
                   cmd::AlignDistributed, cmd::PartProperties, cmd::ParagraphProperties})
        EXPECT_TRUE(ids.contains(id)) << id;
    // The sixty-fourth mode is on the toolbar but not in this menu.
    EXPECT_FALSE(ids.contains(cmd::ModeSixtyFourth)) << "toolbar only";
}

TEST_F(MainWindowTest, symbolPaletteDockHasItsTenPages)
{
    QTabWidget *tabs = frame->symbolPaletteTabs();
    // Ten pages, checked by their first and last titles.
    ASSERT_EQ(tabs->count(), 10);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("常用类1"));
    EXPECT_EQ(tabs->tabText(9), QStringLiteral("民乐.二胡"));
    run(cmd::ViewSymbolBar);
    EXPECT_FALSE(frame->symbolPaletteDock()->isVisible());
    run(cmd::ViewSymbolBar);
    EXPECT_TRUE(frame->symbolPaletteDock()->isVisible());
}

TEST(SplashWindowTest, firstKeyPressOnlyClosesTheSplash)
{
    QLineEdit edit;
    edit.show();
    edit.setFocus();
    // The QPointer becomes null instead of dangling if the splash is destroyed.
    QPointer<SplashWindow> splash = new SplashWindow;
    splash->show();
    bool closed = false;
    QObject::connect(splash, &SplashWindow::closed, [&] { closed = true; });
    // The first key goes to the splash, which closes and swallows it, so the edit stays empty.
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(edit.text().isEmpty()) << "the key that closes the splash does nothing else";
    QTest::keyClick(&edit, Qt::Key_B);
    EXPECT_EQ(edit.text(), QStringLiteral("b"));
    // Lets any deferred work from the closed splash run before the test ends.
    QCoreApplication::processEvents();
}

TEST(SplashWindowTest, closesByItselfAfterItsTime)
{
    QPointer<SplashWindow> splash = new SplashWindow;
    splash->show();
    bool closed = false;
    QObject::connect(splash, &SplashWindow::closed, [&] { closed = true; });
    // Waits the splash's own display time plus two seconds of slack.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, SplashWindow::kShowMilliseconds + 2000));
}

} // namespace
} // namespace melonta
