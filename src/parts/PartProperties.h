#pragma once
// The rules of the part property sheet that do not need a window: which
// appearance controls a part's capabilities open, how the position fields
// map to the part's edges (they count from the first page's corner), and
// the anchor-mode choice, which also becomes the kind's remembered default.
// The sheet edits a working copy through these; the document's part changes
// only when the sheet is confirmed.

#include "parts/ScorePart.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace melonta::PartProperties {

// The corner of the first page: X and Y are the part's left and top minus it.
constexpr int32_t kPageCorner = 20;
constexpr int32_t kMaxLineWidth = 100;
constexpr int kAnchorModeCount = 11;

// Which appearance controls a part's capability bits open.
struct AppearanceControls {
    bool textColour = false;
    bool textField = false;
    bool fontButton = false;
    bool lineColour = false;
    bool lineWidth = false;
    bool noteButtons = false; // the note-input and code-input buttons are shown
    bool pictureButton = false; // the font button chooses a picture file instead
    int textFieldPoints = 0; // size of the field's font; 0 keeps the default
};
AppearanceControls appearanceControls(const ScorePart &part);

// The texts of the anchor-mode radio buttons, in mode order.
const QStringList &anchorModeLabels();

struct Position {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
Position positionOf(const ScorePart &part);
// X moves only the left edge (the right edge stays); Y only the top edge.
void setX(ScorePart &part, int32_t x);
void setY(ScorePart &part, int32_t y);
// Width and height move the right and bottom edges.
void setWidth(ScorePart &part, int32_t width);
void setHeight(ScorePart &part, int32_t height);

// A line width outside 0 to 100 is refused: answers false, nothing stored.
bool setLineWidth(ScorePart &part, int32_t lineWidth);

// Sets the part's anchor mode and at once stores it as the remembered
// default of the part's kind, whether or not the sheet is confirmed later.
// Modes outside 0 to 10 are ignored.
void chooseAnchorMode(ScorePart &part, int32_t mode);

} // namespace melonta::PartProperties
