#pragma once
// Ties parts to the note cells under their anchor points and moves them
// when those cells move. The cells are reached through AnchorCells, a narrow
// view of a text (key, hit rectangle, position rectangle, attachments), so
// the rules can be tested without laying out a real text.

#include "document/Box.h"

#include <QPoint>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace melonta {

class PartList;
class ScorePart;
class ScoreText;

// Anchor modes: which point of the part's rectangle names the followed cell.
namespace AnchorMode {
constexpr int32_t None = 0;
constexpr int32_t TopLeft = 1;
constexpr int32_t TopMiddle = 2;
constexpr int32_t TopRight = 3;
constexpr int32_t RightMiddle = 4;
constexpr int32_t BottomRight = 5;
constexpr int32_t BottomMiddle = 6;
constexpr int32_t BottomLeft = 7;
constexpr int32_t LeftMiddle = 8;
constexpr int32_t BottomLeftAndRight = 9; // moves with the first, right edge follows the second
constexpr int32_t TopRightAndBottomRight = 10; // moves with the first, bottom follows the second
constexpr int32_t Default = 6;
} // namespace AnchorMode

// The cells parts can anchor to, in text order.
class AnchorCells {
public:
    virtual ~AnchorCells() = default;
    virtual int count() const = 0;
    virtual int32_t key(int index) const = 0;
    // Where anchor points are tested (right and bottom exclusive).
    virtual Box hitRect(int index) const = 0;
    // Whose movement attached parts follow.
    virtual Box positionRect(int index) const = 0;
    // Index of the first cell with the key; -1 for none and for key 0.
    virtual int findByKey(int32_t key) const = 0;
    // Forgets every cell's attached parts and clears the attached flags.
    virtual void clearAttachments() = 0;
    // Marks the cell attached and appends part to its list.
    virtual void attach(int index, ScorePart *part) = 0;
};

// The cells of a ScoreText: every cell, with its box as both the hit and
// the position rectangle.
class ScoreTextAnchorCells final : public AnchorCells {
public:
    explicit ScoreTextAnchorCells(ScoreText &text);
    int count() const override;
    int32_t key(int index) const override;
    Box hitRect(int index) const override;
    Box positionRect(int index) const override;
    int findByKey(int32_t key) const override;
    void clearAttachments() override;
    void attach(int index, ScorePart *part) override;

private:
    ScoreText &m_text;
    std::unordered_map<int32_t, int> m_indexOfKey;
};

namespace NoteAnchoring {

// Point index 0..7 of rect: corners and edge middles clockwise from the
// top-left corner (halves rounded toward zero).
QPoint anchorPoint(const Box &rect, int index);

// Anchor points a mode tests, in order (empty for 0 and unknown modes).
std::vector<int> pointsOfMode(int32_t mode);

// The first cell whose hit rectangle holds point index of rect; records the
// cell's key and position rectangle in the part. -1 when none.
int anchorAt(ScorePart &part, const Box &rect, int index, const AnchorCells &cells);

// Zeroes the part's anchor keys, then looks up the points of its anchor
// mode in rect (the part's own rect when null). Found cell indices go to
// cellsOut in order; returns how many were found.
int computeAnchors(ScorePart &part, const AnchorCells &cells, std::vector<int> *cellsOut = nullptr,
                   const Box *rect = nullptr);

// Recomputes the anchors of every part (or of the selection, in selection
// order) and tells each found cell about it; a part whose two points lie on
// one cell is appended to it twice.
void attachToCells(PartList &parts, AnchorCells &cells, bool selectedOnly);

// Moves one part, or every part in list order, after its cells.
void followCells(ScorePart &part, const AnchorCells &cells);
void followCells(PartList &parts, const AnchorCells &cells);

// The same over a ScoreText.
void attachToCells(PartList &parts, ScoreText &text, bool selectedOnly);
void followCells(PartList &parts, ScoreText &text);
int computeAnchors(ScorePart &part, ScoreText &text, std::vector<int> *cellsOut = nullptr, const Box *rect = nullptr);

} // namespace NoteAnchoring
} // namespace melonta
