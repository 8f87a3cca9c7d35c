#pragma once
// Draws parts into a QPainter that the caller has mapped to document
// coordinates: the kind's content (shapes, glyphs, text, pictures), the
// repetition of page templates and, on screen only, the selection frame.
// A plain class: it holds only what it needs to know about the page.

#include "document/Box.h"
#include "document/DeviceKind.h"

#include <QString>
#include <cstdint>

class QPainter;

namespace melonta {

class PartList;
class PictureStore;
class ScorePart;

struct PartDrawContext {
    DeviceKind device = DeviceKind::Screen;
    const PictureStore *pictures = nullptr; // null: every picture shows its placeholder
    int32_t pageHeight = 1188;
    // Bottom of the last stacked page in document coordinates: page
    // templates repeat while their copies end above it.
    int32_t totalHeight = 20 + 1188;
    // Only parts meeting this box are drawn.
    Box clip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
    // Edge of the resize handles in document units.
    double handleSize = 4.0;
};

class PartRenderer {
public:
    explicit PartRenderer(const PartDrawContext &context)
        : m_context(context)
    {
    }

    // Every part with a bit of layerMask, in list order.
    void drawList(QPainter &painter, const PartList &parts, uint32_t layerMask) const;
    // One part: its own position and page-template copies, then the
    // selection frame where the device shows it.
    void draw(QPainter &painter, const ScorePart &part) const;
    // The kind's drawing alone (also the preview of the property sheet).
    void drawContent(QPainter &painter, const ScorePart &part) const;
    void drawSelection(QPainter &painter, const ScorePart &part) const;

    // Page number of a part whose top is top: top / page height + 1.
    static int pageNumberAt(int32_t top, int32_t pageHeight);
    // Replaces every "%p" (or, when there is none, every "p%") by page.
    static QString replacePageNumber(const QString &text, int page);

    // What is drawn when a picture cannot be shown.
    static QString picturePlaceholder();

private:
    void drawOnce(QPainter &painter, const ScorePart &part) const;

    PartDrawContext m_context;
};

} // namespace melonta
