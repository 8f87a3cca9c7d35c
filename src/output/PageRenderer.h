#pragma once
// Draws whole pages of a score the way image export shows them: white
// paper, back-layer parts, the notation text, front-layer parts, and no
// editing marks. Takes the pieces of a document rather than the document,
// so the headless export and the GUI share it.

#include "document/DeviceKind.h"

#include <QImage>
#include <cstdint>

class QPainter;

namespace melonta {

class PartList;
class PictureStore;
class ScoreText;

struct PageSource {
    const ScoreText *text = nullptr;  // may be null: no notation drawn
    const PartList *parts = nullptr;  // may be null
    const PictureStore *pictures = nullptr;
    int32_t pageWidth = 840;
    int32_t pageHeight = 1188;
    int32_t pageCount = 1;
    // Export for images and copies; printing passes Printer. Neither shows
    // selection frames or other editing marks.
    DeviceKind device = DeviceKind::Export;
};

class PageRenderer {
public:
    explicit PageRenderer(const PageSource &source) : m_source(source) {}

    // Draws page (1-based) into a painter already mapped to document
    // coordinates.
    void drawPage(QPainter &painter, int page) const;
    // Draws every page.
    void drawAllPages(QPainter &painter) const;

private:
    PageSource m_source;
};

// One image holding every page one under the other: paper width × zoom by
// paper height × page count × zoom pixels, page 1's corner (20, 20) at the
// top-left pixel. A null image when the size is unusable (empty, or too
// large to allocate).
QImage renderDocumentImage(const PageSource &source, double zoom);

} // namespace melonta
