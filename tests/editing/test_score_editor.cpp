// The editing commands of a score view, driven without any window: what
// each command does to the text and how every edit ends.
#include "FakeTextServices.h"

#include "document/ScoreText.h"
#include "input/InputState.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"
#include "view/editing/ScoreEditor.h"

#include <gtest/gtest.h>

using namespace melonta;

namespace {

// In every mode key k gives glyph 0x9000 + mode * 0x100 + k; space is a space.
constexpr uint32_t codeWord(int mode, int key)
{
    return (static_cast<uint32_t>((mode << 8) + key) << 16) + (key == ' ' ? 0x20u : 0x9000u + mode * 0x100u + key);
}

class ScoreEditorTest : public ::testing::Test {
protected:
    ScoreEditorTest()
    {
        // Control keys pass through unchanged, as in the stored map.
        for (int mode = 0; mode < 5; ++mode)
            for (int key = 1; key < 127; ++key)
                services.maps.set(mode, key, key < 32 ? uint32_t(key) : codeWord(mode, key));
        QObject::connect(&editor, &ScoreEditor::edited, [this] { ++edits; });
        QObject::connect(&editor, &ScoreEditor::pageCountChanged, [this] { ++pageChanges; });
        QObject::connect(&editor, &ScoreEditor::caretHidden, [this] { ++caretHides; });
        editor.start();
    }

    ScoreText &text() { return document.text(); }
    void type(const QString &keys)
    {
        for (QChar c : keys)
            editor.typeKey(c.unicode());
    }

    FakeTextServices services;
    InputState input;
    CMelontaDoc document;
    ScoreEditor editor{document, input};
    int edits = 0;
    int pageChanges = 0;
    int caretHides = 0;
};

TEST_F(ScoreEditorTest, everyEditEndsWithAnUndoStepThatRestoresTheText)
{
    EXPECT_FALSE(document.undoHistory().canUndo());
    type(QStringLiteral("12"));
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(text().cellCount(), 3);
    EXPECT_TRUE(document.undoHistory().canUndo());
    EXPECT_TRUE(document.isModified());

    editor.undo();
    EXPECT_EQ(edits, 3);
    EXPECT_EQ(caretHides, 1);
    EXPECT_EQ(text().cellCount(), 2);
    editor.redo();
    EXPECT_EQ(text().cellCount(), 3);
    EXPECT_EQ(text().cell(1).codeWord, codeWord(0, '2'));
}

TEST_F(ScoreEditorTest, thePageCountFollowsTheText)
{
    for (int i = 0; i < 2000 && text().pageCount() < 2; ++i)
        editor.typeCharacter(GlyphCode::LineEnd);
    ASSERT_EQ(text().pageCount(), 2);
    EXPECT_EQ(document.pageCount(), 2);
    EXPECT_EQ(pageChanges, 1);
    editor.deleteKey(8);
    EXPECT_EQ(document.pageCount(), 1);
    EXPECT_EQ(pageChanges, 2);
}

// Plain text has no connector glyph: Tab there is a space. In note input
// it repeats the "_" entry of the previous note's mode.
TEST_F(ScoreEditorTest, tabIsASpaceInPlainTextAndTheConnectorInNotes)
{
    struct Case {
        const char *name;
        void (InputState::*select)();
        uint32_t expected;
    };
    const Case cases[] = {
        {"plain text", &InputState::selectNormalText, 0x20},
        {"smart input", &InputState::selectSmart, codeWord(0, '_')},
    };
    for (const Case &c : cases) {
        text() = ScoreText();
        (input.*c.select)();
        editor.typeKey('\t');
        ASSERT_EQ(text().cellCount(), 2) << c.name;
        EXPECT_EQ(text().cell(0).codeWord, c.expected) << c.name;
    }
    text() = ScoreText();
    input.selectDuration(2);
    type(QStringLiteral("1\t"));
    EXPECT_EQ(text().cell(1).codeWord, codeWord(2, '_'));
}

TEST_F(ScoreEditorTest, shiftMovesExtendTheSelectionAndHomeEndReachRowsAndText)
{
    type(QStringLiteral("12 34"));
    editor.typeCharacter(GlyphCode::LineEnd);
    type(QStringLiteral("56"));
    ASSERT_EQ(text().cellCount(), 9); // 1 2 _ 3 4 LE 5 6 LE
    ASSERT_EQ(text().caret(), 8);

    struct Step {
        const char *name;
        std::function<void()> act;
        int caret;
        int anchor;
    };
    const Step steps[] = {
        {"Home", [&] { editor.moveCaretToEdge(CaretEdge::RowStart); }, 6, 6},
        {"Shift+End", [&] { editor.moveCaretToEdge(CaretEdge::RowEnd, true); }, 8, 6},
        {"Shift+Ctrl+Home", [&] { editor.moveCaretToEdge(CaretEdge::TextStart, true); }, 0, 6},
        {"Shift+Right", [&] { editor.moveCaret(CaretDirection::Right, true); }, 1, 6},
        {"Right", [&] { editor.moveCaret(CaretDirection::Right); }, 2, 2},
        {"End", [&] { editor.moveCaretToEdge(CaretEdge::RowEnd); }, 5, 5},
        {"Ctrl+End", [&] { editor.moveCaretToEdge(CaretEdge::TextEnd); }, 8, 8},
        {"Shift+Left", [&] { editor.moveCaret(CaretDirection::Left, true); }, 7, 8},
    };
    for (const Step &step : steps) {
        step.act();
        EXPECT_EQ(text().caret(), step.caret) << step.name;
        EXPECT_EQ(text().anchor(), step.anchor) << step.name;
    }
    // Moving the caret is no edit.
    EXPECT_EQ(edits, 8);
}

TEST_F(ScoreEditorTest, aRefusedKeyBeeps)
{
    editor.deleteKey(8); // nothing before the caret
    EXPECT_EQ(services.beeper.count, 1);
}

TEST_F(ScoreEditorTest, playHighlightsKeepOnlyValidSlots)
{
    editor.setPlayHighlight(3, 7);
    editor.setPlayHighlight(16, 1);
    editor.setPlayHighlight(-1, 1);
    EXPECT_EQ(editor.playHighlight(3), 7);
    EXPECT_EQ(editor.playHighlight(16), -1);
    EXPECT_EQ(std::count(editor.playHighlights().begin(), editor.playHighlights().end(), -1), 15);
}

} // namespace
