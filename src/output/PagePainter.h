#pragma once
// The one drawing of score pages, for every device: the back-layer parts,
// the page furniture where the device shows it (margin corner marks, grid,
// page separators on screen only), the notation text, the front-layer parts
// and the highlighted cells. The score view, image export, printing and
// clipboard copies all call it with a painter already mapped to document
// units; the caller decides where the pages land on its device.

#include "document/Box.h"
#include "document/DeviceKind.h"

#include <cstdint>
#include <span>

class QPainter;

namespace melonta {

class CMelontaDoc;
class PartList;
class PictureStore;
class ScoreText;
class TextRenderer;

// The pieces of a score the painter reads.
struct PageSource {
    const ScoreText *text = nullptr; // may be null: no notation drawn
    const PartList *parts = nullptr; // may be null
    const PictureStore *pictures = nullptr;
    int32_t pageWidth = 840;
    int32_t pageHeight = 1188;
    int32_t pageCount = 1;
    Box margins{40, 50, 40, 50};

    static PageSource of(const CMelontaDoc &document);
};

struct PagePaintOptions {
    DeviceKind device = DeviceKind::Export;
    // Only what meets this box is drawn; by default the whole page range.
    const Box *clip = nullptr;
    bool metafile = false; // vector copies get no page separators
    bool showDiv = false; // margin corner marks (screen only)
    bool showGrid = false; // grid (screen only)
    int gridSize = 5; // grid spacing in millimetres
    double handleSize = 4.0; // part handles, document units
    // Cells drawn highlighted over everything (playback); -1 entries and
    // indices outside the text are skipped. Raster targets only.
    std::span<const int> highlights;
    // Keeps fonts between calls; a painter of its own when null.
    TextRenderer *textRenderer = nullptr;
};

class PagePainter {
public:
    explicit PagePainter(const PageSource &source)
        : m_source(source)
    {
    }

    // Draws pages first..last (1-based, clamped to the score's pages).
    void paint(QPainter &painter, int firstPage, int lastPage, const PagePaintOptions &options) const;
    void paintAll(QPainter &painter, const PagePaintOptions &options) const;

private:
    void drawFurniture(QPainter &painter, int page, const PagePaintOptions &options) const;

    PageSource m_source;
};

} // namespace melonta
