#pragma once
// What the mouse and keyboard do to page parts, apart from the widget that
// receives the events: hit testing against frames and handles, selecting by
// click, moving and resizing the whole selection after a drag, nudging,
// deleting, aligning, and making a new part from a rubber band or over the
// selected cells. Every change of parts ends in ScoreEditor::finishEdit with
// the selected parts attached to the cells they now cover.

#include "document/Box.h"

#include <QPoint>
#include <QPointF>
#include <cstdint>
#include <optional>

namespace melonta {

class PartList;
class ScoreEditor;
class ScorePart;
struct SelectionBounds;

namespace PartCommands {

constexpr int kMiss = -1;

// Handle index (0-7), PartHandles::Body for the body, or kMiss. handleSize
// is in the units of point and rect.
int hitTest(const ScorePart &part, const QPointF &point, double handleSize);

// Click selection: the topmost unlocked part hit; without shift a click on
// an unselected part makes it the only selected one, with shift it toggles.
// The part hit becomes current (none when shift deselected it). A miss
// clears the selection. Returns the part hit or null.
ScorePart *hitSelect(PartList &parts, const QPointF &point, bool shift, double handleSize);

// The topmost part whose rectangle holds point, locked parts included.
ScorePart *partAt(PartList &parts, const QPointF &point);

// The rectangle a dragged handle gives: the edges the handle moves are
// shifted by delta (both for the body). Not normalised.
Box draggedRect(const Box &start, int handle, const QPoint &delta);

// Normalises rect; an empty result is replaced by the last accepted
// rectangle. The result becomes the last accepted rectangle.
Box adjustRect(const Box &rect);

// Adds the edge differences between oldRect and newRect to every selected
// part (normalising each); dragged then takes newRect exactly.
void moveSelected(PartList &parts, const Box &oldRect, const Box &newRect, ScorePart *dragged);

// Moves every selected part by (dx, dy); answers whether anything moved.
bool nudgeSelected(PartList &parts, int dx, int dy);

// The rectangle of a part made over the selected cells.
Box rectOverSelection(const SelectionBounds &bounds);

enum class Alignment { SameSize, Left, Right, Top, Bottom, SameWidth, SameHeight };
// Aligns the selected parts after the first (in selection order) to it;
// answers whether there were at least two selected.
bool align(PartList &parts, Alignment how);

// --- edits of a score (each one undo step) ---------------------------------------
// Makes a part of kind with rect, attached to its cells, selected and current.
void createPart(ScoreEditor &editor, int32_t kind, const Box &rect);
// Makes a part of kind over the selected cells; answers 1 when made, 0 when
// nothing is selected.
int placeOverSelection(ScoreEditor &editor, int32_t kind);
// Ends a change of the selected parts: they attach to their cells and a
// step is recorded.
void finishPartChange(ScoreEditor &editor);
// Deletes the selected parts; answers how many.
int deleteSelected(ScoreEditor &editor);
// The alignment command of a command id (32826-32830, 32833, 32834), or
// nullopt for any other id.
std::optional<Alignment> alignmentOf(int commandId);
// Aligns the selection and records a step; the parts keep their anchors.
bool alignSelected(ScoreEditor &editor, Alignment how);

} // namespace PartCommands
} // namespace melonta
