#pragma once
// Draws the notation text into a painter the caller has already mapped to
// document coordinates (zoom and scroll are the caller's business), so the
// view, printing and export share one drawing routine. Draws only; layout
// results are read from the cells as they are.

#include "document/DeviceKind.h"
#include "document/LogFont.h"

#include <QFont>
#include <QRawFont>

class QPainter;
class QRectF;
class QString;

namespace melonta {

class ScoreText;
struct ScoreCell;
struct Box;

class TextRenderer {
public:
    TextRenderer() = default;
    TextRenderer(const TextRenderer &) = delete;
    TextRenderer &operator=(const TextRenderer &) = delete;

    // Every cell whose box meets `clip`, the selected ones marked on screen.
    // The painter's state is left as it was found.
    void drawText(QPainter &painter, const ScoreText &text, const Box &clip, DeviceKind device);
    void drawCell(QPainter &painter, const ScoreCell &cell, bool selected, DeviceKind device);

    // Exclusive-or with RGB(70, 70, 0): doing it twice restores the picture.
    // Used for the sounding notes and for cells a dragged part would join.
    // Needs a raster target (the view's off-screen image).
    static void highlightBox(QPainter &painter, const Box &box);
    // Inverts every pixel of the box (selection on screen); raster only.
    static void invertBox(QPainter &painter, const Box &box);

private:
    const QFont &fontFor(const LogFont &font);
    void paintCell(QPainter &painter, const ScoreCell &cell, bool selected, DeviceKind device);
    void drawLineEndMark(QPainter &painter, const ScoreCell &cell);
    void drawLine(QPainter &painter, const QRectF &rect, const QFont &font, const QString &text, bool asPath,
                  bool forceClip);

    LogFont m_lastLogFont;
    QFont m_lastFont;
    bool m_hasLastFont = false;
    QRawFont m_markFont;
    bool m_markFontReady = false;
};

} // namespace melonta
