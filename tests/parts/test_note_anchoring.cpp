// Which cells a part anchors to, and how it follows them when they move.

#include "PartTestHelpers.h"

#include "document/ScoreText.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartList.h"

#include <gtest/gtest.h>

using namespace melonta;
using namespace melonta::testing;
using namespace melonta::NoteAnchoring;

namespace {

// Cells with explicit rectangles; the hit rectangle is the position
// rectangle unless given separately.
class FakeCells final : public AnchorCells {
public:
    struct Cell {
        int32_t key;
        Box hit;
        Box position;
        std::vector<ScorePart *> attached;
        bool flag = false;
    };

    void add(int32_t key, Box rect) { cells.push_back({key, rect, rect, {}, false}); }

    int count() const override { return static_cast<int>(cells.size()); }
    int32_t key(int i) const override { return cells[size_t(i)].key; }
    Box hitRect(int i) const override { return cells[size_t(i)].hit; }
    Box positionRect(int i) const override { return cells[size_t(i)].position; }
    int findByKey(int32_t key) const override
    {
        if (key == 0)
            return -1;
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].key == key)
                return static_cast<int>(i);
        return -1;
    }
    void clearAttachments() override
    {
        for (Cell &c : cells) {
            c.attached.clear();
            c.flag = false;
        }
    }
    void attach(int i, ScorePart *part) override
    {
        cells[size_t(i)].flag = true;
        cells[size_t(i)].attached.push_back(part);
    }

    // Moves a cell as a relayout would.
    void move(int32_t key, int dx, int dy)
    {
        Cell &c = cells[size_t(findByKey(key))];
        for (Box *b : {&c.hit, &c.position}) {
            b->left += dx;
            b->right += dx;
            b->top += dy;
            b->bottom += dy;
        }
    }

    std::vector<Cell> cells;
};

ScorePart partWithMode(int32_t mode, Box rect)
{
    ScorePart p = partAt(955, rect);
    p.anchorMode = mode;
    return p;
}

} // namespace

TEST(NoteAnchoring, anchorPointsAreCornersAndTruncatedMiddles)
{
    const Box r{10, 20, 15, 27};
    const QPoint expected[] = {{10, 20}, {12, 20}, {15, 20}, {15, 23}, {15, 27}, {12, 27}, {10, 27}, {10, 23}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(anchorPoint(r, i), expected[i]) << i;
}

// Rectangles read from a damaged file can span the whole int range; their
// middles are computed without overflowing.
TEST(NoteAnchoring, middlesOfExtremeRectanglesDoNotOverflow)
{
    const Box r{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(anchorPoint(r, 1), QPoint(-1, INT32_MIN));
    EXPECT_EQ(anchorPoint(r, 3), QPoint(INT32_MAX, -1));
}

TEST(NoteAnchoring, eachModeTestsItsPoints)
{
    // One cell around each anchor point of the part (100, 100, 200, 200).
    FakeCells cells;
    const Box part{100, 100, 200, 200};
    for (int i = 0; i < 8; ++i) {
        const QPoint p = anchorPoint(part, i);
        cells.add(10 + i, {p.x() - 2, p.y() - 2, p.x() + 2, p.y() + 2});
    }
    const std::vector<int32_t> expectedKeys[]
        = {{}, {10}, {11}, {12}, {13}, {14}, {15}, {16}, {17}, {16, 14}, {12, 14}, {}, {}};
    for (int32_t mode = 0; mode <= 12; ++mode) {
        SCOPED_TRACE(mode);
        ScorePart p = partWithMode(mode, part);
        p.anchorKeys.fill(99); // stale keys are always cleared
        std::vector<int> found;
        const int n = computeAnchors(p, cells, &found);
        ASSERT_EQ(n, static_cast<int>(expectedKeys[mode].size()));
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(cells.key(found[size_t(k)]), expectedKeys[mode][size_t(k)]);
        int nonZero = 0;
        for (int32_t key : p.anchorKeys)
            nonZero += key != 0;
        EXPECT_EQ(nonZero, n);
    }
}

TEST(NoteAnchoring, hitRectangleIsHalfOpenAndEarlierCellWinsAnOverlap)
{
    FakeCells cells;
    cells.add(1, {0, 0, 50, 50});
    cells.add(2, {40, 40, 90, 90}); // overlaps the first
    cells.add(3, {45, 50, 60, 60});
    ScorePart p = partWithMode(6, {40, 0, 50, 45}); // bottom middle (45, 45): in 1 and 2
    EXPECT_EQ(computeAnchors(p, cells), 1);
    EXPECT_EQ(p.anchorKeys[5], 1);
    EXPECT_EQ(p.anchorRects[5], (Box{0, 0, 50, 50}));
    p.rect = {40, 0, 50, 50}; // (45, 50): bottom edge of 1 is exclusive, so 2 wins
    EXPECT_EQ(computeAnchors(p, cells), 1);
    EXPECT_EQ(p.anchorKeys[5], 2);
    p.rect = {200, 0, 210, 10}; // on no cell: no anchor
    EXPECT_EQ(computeAnchors(p, cells), 0);
    EXPECT_EQ(p.anchorKeys[5], 0);
}

TEST(NoteAnchoring, explicitRectangleIsUsedInsteadOfThePartsOwn)
{
    FakeCells cells;
    cells.add(1, {0, 0, 50, 50});
    ScorePart p = partWithMode(1, {500, 500, 600, 600});
    const Box tracked{10, 10, 20, 20};
    EXPECT_EQ(computeAnchors(p, cells, nullptr, &tracked), 1);
    EXPECT_EQ(p.rect, (Box{500, 500, 600, 600}));
}

TEST(NoteAnchoring, singlePointPartKeepsItsOffsetToTheCell)
{
    FakeCells cells;
    cells.add(1, {0, 0, 20, 20});
    cells.add(2, {100, 0, 120, 20});
    ScorePart p = partWithMode(6, {90, -40, 130, 10}); // bottom middle (110, 10) on cell 2
    computeAnchors(p, cells);
    cells.move(2, 33, 140);
    followCells(p, cells);
    EXPECT_EQ(p.rect, (Box{123, 100, 163, 150}));
    followCells(p, cells); // nothing moved since: stays
    EXPECT_EQ(p.rect, (Box{123, 100, 163, 150}));
    cells.cells.erase(cells.cells.begin() + 1); // the cell is deleted: the part stays
    followCells(p, cells);
    EXPECT_EQ(p.rect, (Box{123, 100, 163, 150}));
}

TEST(NoteAnchoring, followingFromExtremeRememberedRectanglesPinsInsteadOfWrapping)
{
    // A part record from a file may remember any rectangle; the movement
    // is then larger than the coordinate range.
    FakeCells cells;
    cells.add(1, {100, 100, 120, 120});
    ScorePart p = partWithMode(6, {INT32_MAX - 10, 0, INT32_MAX, 10});
    p.anchorKeys[6] = 1;
    p.anchorRects[6] = {INT32_MIN, INT32_MIN, INT32_MIN + 20, INT32_MIN + 20};
    followCells(p, cells);
    EXPECT_EQ(p.rect, (Box{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}));

    ScorePart stretch = partWithMode(9, {0, 0, INT32_MAX, 10});
    stretch.anchorKeys[4] = 1;
    stretch.anchorRects[4] = {INT32_MIN, 0, 0, 0};
    followCells(stretch, cells);
    EXPECT_EQ(stretch.rect.right, INT32_MAX);
}

TEST(NoteAnchoring, modeNineMovesWithFirstAndStretchesToSecond)
{
    FakeCells cells;
    cells.add(1, {0, 100, 20, 120});
    cells.add(2, {200, 100, 220, 120});
    ScorePart p = partWithMode(9, {10, 80, 210, 110}); // (10,110) on 1, (210,110) on 2
    ASSERT_EQ(computeAnchors(p, cells), 2);
    cells.move(1, 5, 30);
    cells.move(2, 50, 30);
    followCells(p, cells);
    EXPECT_EQ(p.rect, (Box{15, 110, 260, 140}));
}

TEST(NoteAnchoring, modeNineWithOnlyTheSecondNoteMovesOnlyTheRightEdge)
{
    FakeCells cells;
    cells.add(2, {200, 100, 220, 120});
    ScorePart p = partWithMode(9, {10, 80, 210, 110});
    ASSERT_EQ(computeAnchors(p, cells), 1);
    EXPECT_EQ(p.anchorKeys[6], 0);
    cells.move(2, 30, 70);
    followCells(p, cells);
    EXPECT_EQ(p.rect, (Box{10, 80, 240, 110}));
}

TEST(NoteAnchoring, stretchThatWouldInvertThePartIsNotApplied)
{
    FakeCells cells;
    cells.add(1, {0, 100, 20, 120});
    cells.add(2, {200, 100, 220, 120});
    ScorePart p = partWithMode(9, {10, 80, 210, 110});
    computeAnchors(p, cells);
    cells.move(2, -205, 0); // the second note now lies left of the part
    followCells(p, cells);
    EXPECT_EQ(p.rect, (Box{10, 80, 210, 110}));
    // The remembered rectangle was updated: moving back by 300 stretches
    // relative to where the note was seen last.
    cells.move(2, 300, 0);
    followCells(p, cells);
    EXPECT_EQ(p.rect.right, 510);
}

TEST(NoteAnchoring, modeTenMovesWithFirstAndStretchesDownToSecond)
{
    FakeCells cells;
    cells.add(1, {100, 0, 120, 20});
    cells.add(2, {100, 200, 120, 220});
    ScorePart p = partWithMode(10, {50, 10, 110, 210}); // (110,10) on 1, (110,210) on 2
    ASSERT_EQ(computeAnchors(p, cells), 2);
    cells.move(1, 4, 6);
    cells.move(2, 4, 46);
    followCells(p, cells);
    EXPECT_EQ(p.rect, (Box{54, 16, 114, 256}));
    cells.move(2, 0, -300); // above the top: the bottom stays
    followCells(p, cells);
    EXPECT_EQ(p.rect.bottom, 256);
}

TEST(NoteAnchoring, attachToCellsKeepsDuplicatesAndCanTakeOnlyTheSelection)
{
    FakeCells cells;
    cells.add(1, {0, 0, 300, 300});
    cells.add(2, {400, 0, 500, 300});
    PartList parts;
    parts.add(partWithMode(9, {10, 10, 200, 100})); // both points on cell 1
    parts.add(partWithMode(9, {10, 10, 450, 100})); // cell 1 and cell 2
    parts.add(partWithMode(0, {10, 10, 450, 100})); // follows nothing
    attachToCells(parts, cells, false);
    ASSERT_EQ(cells.cells[0].attached.size(), 3u);
    EXPECT_EQ(cells.cells[0].attached[0], &parts.at(0));
    EXPECT_EQ(cells.cells[0].attached[1], &parts.at(0));
    EXPECT_EQ(cells.cells[0].attached[2], &parts.at(1));
    ASSERT_EQ(cells.cells[1].attached.size(), 1u);
    EXPECT_TRUE(cells.cells[1].flag);

    parts.clearSelection();
    parts.select(parts.at(1));
    attachToCells(parts, cells, true); // everything else is forgotten
    EXPECT_EQ(cells.cells[0].attached.size(), 1u);
    EXPECT_EQ(cells.cells[1].attached.size(), 1u);
    parts.clearSelection();
    attachToCells(parts, cells, true);
    EXPECT_FALSE(cells.cells[0].flag);
}

TEST(NoteAnchoring, scoreTextCellsAreFoundByKeyAndHoldTheirParts)
{
    ScoreText text;
    text.insertPlainText(QStringLiteral("ab"));
    ScoreTextAnchorCells cells(text);
    ASSERT_EQ(cells.count(), text.cellCount());
    // The inserted cells take keys after the line end's key 0.
    ASSERT_NE(text.cell(0).key, 0);
    ASSERT_FALSE(text.cell(0).box.isEmpty());
    EXPECT_EQ(cells.findByKey(text.cell(1).key), 1);
    EXPECT_EQ(cells.findByKey(0), -1);
    EXPECT_EQ(cells.hitRect(0), text.cell(0).box);

    PartList parts;
    const Box b = text.cell(0).box;
    ScorePart p = partWithMode(1, {b.left, b.top, b.left + 5, b.top + 5});
    parts.add(p);
    NoteAnchoring::attachToCells(parts, text, false);
    EXPECT_EQ(text.cell(0).attachedFlag, 1);
    ASSERT_EQ(text.cell(0).attachedParts.size(), 1u);
    EXPECT_EQ(text.cell(0).attachedParts[0], &parts.at(0));
}

TEST(NoteAnchoring, attachingManyPartsFindsTheSameCellsAsOnePartAtATime)
{
    // Overlapping, negative, tall and empty cells at random; attaching all
    // parts at once must pick the same (earliest) cells as computeAnchors.
    uint32_t seed = 7;
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
    };
    FakeCells cells;
    for (int i = 0; i < 400; ++i) {
        const int x = next(2000) - 500;
        const int y = next(3000) - 500;
        const int h = i % 50 == 0 ? 40000 : next(150);
        cells.add(i + 1, {x, y, x + next(120), y + h});
    }
    PartList parts;
    for (int i = 0; i < 300; ++i) {
        const int x = next(2000) - 500;
        const int y = next(3000) - 500;
        parts.add(partWithMode(next(12), {x, y, x + next(300), y + next(200)}));
    }
    attachToCells(parts, cells, false);
    int anchored = 0;
    for (int i = 0; i < parts.count(); ++i) {
        ScorePart alone = parts.at(i);
        anchored += computeAnchors(alone, cells);
        EXPECT_EQ(alone.anchorKeys, parts.at(i).anchorKeys) << i;
    }
    EXPECT_GT(anchored, 50); // the layout really puts points on cells
}

TEST(NoteAnchoring, attachingToTheWholeTextKeepsTheNextEditSmall)
{
    // Attaching reads every cell; only the cells whose attachments change
    // may count as edited, or the next keystroke lays out the whole text.
    ScoreText text;
    text.setTextRectangle(Box{40, 40, 740, 900});
    for (int i = 0; i < 3000; ++i)
        text.insertCode(i % 31 == 30 ? GlyphCode::LineEnd : 0x31u, nullptr, 0);
    text.relayout();
    PartList parts;
    const Box b = std::as_const(text).cell(10).box;
    parts.add(partWithMode(1, {b.left, b.top, b.left + 5, b.top + 5}));
    NoteAnchoring::attachToCells(parts, text, false);
    NoteAnchoring::attachToCells(parts, text, false);

    text.setCaretAndAnchor(1500, 1500);
    text.typeCode(0x31, nullptr, 0);
    EXPECT_LE(text.lastLayoutSpan(), 64);
    EXPECT_EQ(std::as_const(text).cell(10).attachedParts.size(), 1u);
}
