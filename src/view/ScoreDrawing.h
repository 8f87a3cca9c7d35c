#pragma once
// Draws a score's pages into a painter already mapped to document units: the
// back-layer parts, the page furniture (margin corner marks, grid, page
// separators), the notation text and the front-layer parts. The score view
// draws its off-screen picture with it; printing can use it as well.

#include "document/Box.h"
#include "document/DeviceKind.h"

class QPainter;

namespace melonta {

class CMelontaDoc;
class TextRenderer;

struct ScoreDrawingOptions {
    DeviceKind device = DeviceKind::Screen;
    bool metafile = false;   // vector copies get no page separators
    bool showDiv = true;     // margin corner marks (never on a printer)
    bool showGrid = false;   // grid (never on a printer)
    int gridSize = 5;        // grid spacing in millimetres
    double handleSize = 4.0; // part handles, document units
};

// Draws what meets clip. The text renderer is passed in so a caller that
// paints often keeps its font cache between calls.
void drawScore(QPainter &painter, const CMelontaDoc &document, const Box &clip, const ScoreDrawingOptions &options,
               TextRenderer &textRenderer);

} // namespace melonta
