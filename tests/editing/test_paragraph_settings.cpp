// The paragraph properties on the selected cells: first-cell values, mixed
// values (the play page looking at notation cells only), writing only the
// enabled fields to every cell, and the edit ending in an undo step.
#include "FakeTextServices.h"

#include "document/ScoreText.h"
#include "input/InputState.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"
#include "view/editing/ParagraphSettings.h"
#include "view/editing/ScoreEditor.h"

#include <gtest/gtest.h>

using namespace melonta;

namespace {

using P = ParagraphSettings;

class ParagraphSettingsTest : public ::testing::Test {
protected:
    // Notation cells for 'n', text cells for 't'.
    void addCells(const char *kinds)
    {
        LogFont notation = LogFont::notationDefault();
        LogFont text = notation;
        text.setFaceName(QStringLiteral("宋体"));
        for (const char *k = kinds; *k; ++k)
            document.text().insertCode(0x9001, *k == 'n' ? &notation : &text, 0);
    }
    ScoreCell &cell(int i) { return document.text().cell(i); }
    std::vector<ScoreCell *> cells(int first, int last)
    {
        document.text().setCaretAndAnchor(last, first);
        return document.text().selectedCells();
    }

    FakeTextServices services;
    InputState input;
    CMelontaDoc document;
    ScoreEditor editor{document, input};
};

TEST_F(ParagraphSettingsTest, playPageLooksOnlyAtNotationCellsAndWritesEveryCell)
{
    addCells("ntnt");
    for (int i : {0, 2})
        cell(i).channel = 3;
    const auto selected = cells(0, 3);
    const P s = P::read(selected);
    EXPECT_EQ(s.play[P::Channel], 3);
    EXPECT_FALSE(s.playMixed[P::Channel]);
    s.applyPlay(selected, {true, false, false, false, false, false});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cell(i).channel, 3) << i;
}

TEST_F(ParagraphSettingsTest, mixedVolumeShowsTheFirstAndOnceEnabledWritesItToAll)
{
    addCells("nnn");
    cell(0).volume = 100 * 257;
    cell(1).volume = 100 * 257;
    cell(2).volume = 90 * 257;
    const auto selected = cells(0, 2);
    const P s = P::read(selected);
    EXPECT_EQ(s.play[P::Volume], 100);
    EXPECT_TRUE(s.playMixed[P::Volume]);
    EXPECT_FALSE(s.playMixed[P::Tempo]);
    // Left disabled, nothing changes; enabled, the shown value goes to all.
    EXPECT_FALSE(s.applyPlay(selected, {}));
    EXPECT_EQ(cell(2).volume, 90 * 257);
    EXPECT_TRUE(s.applyPlay(selected, {false, false, true, false, false, false}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cell(i).volume, 100 * 257);
}

TEST_F(ParagraphSettingsTest, layoutPageExaminesEveryCell)
{
    addCells("ntn");
    cell(1).lineSpacingPreset = 4;
    cell(2).columnSpacingValue = 7;
    const P s = P::read(cells(0, 2));
    EXPECT_EQ(s.layoutMixed, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(s.layout[P::LinePreset], cell(0).lineSpacingPreset);
}

TEST_F(ParagraphSettingsTest, rangesOfThePlayPage)
{
    struct Case {
        P::PlayField field;
        int value;
        bool ok;
    };
    for (const Case c : {Case{P::Tempo, 39, false}, Case{P::Tempo, 40, true}, Case{P::Tempo, 200, true},
                         Case{P::Tempo, 201, false}, Case{P::Transpose, -127, true}, Case{P::Transpose, -128, false},
                         Case{P::Volume, 128, false}, Case{P::Balance, 0, true}, Case{P::Channel, 16, false}})
        EXPECT_EQ(P::inRange(c.field, c.value), c.ok) << c.field << " " << c.value;
}

TEST_F(ParagraphSettingsTest, applyEndsInAnUndoStepThatRestoresTheCells)
{
    editor.start();
    addCells("nn");
    document.text().relayout();
    editor.finishEdit(document.text().pageCount(), true);
    cells(0, 1);
    P s = P::read(document.text().selectedCells());
    s.play[P::Tempo] = 60;
    s.layout[P::LinePreset] = 4;
    s.layout[P::LineValue] = 12;
    int edits = 0;
    QObject::connect(&editor, &ScoreEditor::edited, [&] { ++edits; });
    s.apply(editor, {true, true, false, false}, {false, false, false, false, true, false});
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(cell(0).tempo, 60);
    EXPECT_EQ(cell(1).lineSpacingPreset, 4);
    EXPECT_EQ(cell(1).lineSpacingValue, 12);
    editor.undo();
    EXPECT_EQ(document.text().cell(0).tempo, 120);
}

} // namespace
