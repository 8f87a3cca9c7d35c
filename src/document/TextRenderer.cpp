#include "document/TextRenderer.h"

#include "document/Colour.h"
#include "document/FontMapping.h"
#include "document/ScoreText.h"
#include "document/TextServices.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace melonta {
namespace {

constexpr uint32_t kLineEndMarkColour = colourRef(0xC8, 0xC8, 0xC8);
constexpr uint32_t kDistributedMarkColour = colourRef(255, 120, 120);
constexpr uint32_t kHighlightColour = colourRef(70, 70, 0);
constexpr int kMarkPoints = 15;
constexpr int kMaxConnectorRepeats = 4096; // plenty for any box a page can hold

const int kLineFlags = Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine;

QRectF rectFromEdges(double left, double top, double right, double bottom)
{
    return QRectF(left, top, right - left, bottom - top);
}

} // namespace

const QFont &TextRenderer::fontFor(const LogFont &font)
{
    // Neighbouring cells nearly always share a font; keep the last one.
    if (!m_hasLastFont || !(font == m_lastLogFont)) {
        m_lastLogFont = font;
        m_lastFont = toQFont(font);
        m_hasLastFont = true;
    }
    return m_lastFont;
}

void TextRenderer::drawText(QPainter &painter, const ScoreText &text, const Box &clip, DeviceKind device)
{
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    const int selFirst = std::min(text.caret(), text.anchor());
    const int selEnd = std::max(text.caret(), text.anchor());
    const auto [first, end] = text.cellsInBand(clip.top, clip.bottom);
    for (int i = first; i < end; ++i) {
        const ScoreCell &cell = text.cell(i);
        if (cell.box.intersects(clip))
            paintCell(painter, cell, i >= selFirst && i < selEnd, device);
    }
    painter.restore();
}

void TextRenderer::drawCell(QPainter &painter, const ScoreCell &cell, bool selected, DeviceKind device)
{
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    paintCell(painter, cell, selected, device);
    painter.restore();
}

void TextRenderer::paintCell(QPainter &painter, const ScoreCell &cell, bool selected, DeviceKind device)
{
    const bool screen = device == DeviceKind::Screen;
    if (cell.isLineEnd()) {
        if (screen && TextServices::settings().showLineEnds())
            drawLineEndMark(painter, cell);
    } else {
        painter.setPen(toQColor(cell.colour));
        const QFont &font = fontFor(cell.font);
        // Paths on export, so vector copies show the notation without the font.
        const bool asPath = device == DeviceKind::Export && cell.isNotation();
        const Box &g = cell.glyphBox;

        // Bottom-aligned; clipped at the top of the row but not at the right.
        drawLine(painter, rectFromEdges(g.left, g.top, double(g.right) + g.left + cell.width, g.bottom), font,
                 cell.displayText, asPath, false);

        // The connector fills the gap from the end of the glyph to the end of
        // its box, repeated more than enough times and cut off by the box.
        if (!cell.connectorText.isEmpty() && cell.width > 0) {
            const int64_t repeats = (int64_t{g.right} - g.left) * 2 / cell.width;
            if (repeats > 0) {
                const QString run
                    = cell.connectorText.repeated(static_cast<int>(std::min<int64_t>(repeats, kMaxConnectorRepeats)));
                drawLine(painter, rectFromEdges(double(g.left) + cell.width - 1, g.top, double(g.right) + 1, g.bottom),
                         font, run, asPath, true);
            }
        }

        if (cell.textUnderlines > 0) {
            const Box &b = cell.box;
            QPen pen(toQColor(cell.colour), 0.02 * (double(b.bottom) - b.top), Qt::SolidLine, Qt::FlatCap);
            painter.save();
            painter.setPen(pen);
            const int lines = std::min(cell.textUnderlines, 4);
            const int step = cell.height / 12;
            for (int n = 0; n < lines; ++n) {
                const double y = double(b.bottom) + double(n) * step;
                painter.drawLine(QPointF(b.left, y), QPointF(b.right, y));
            }
            painter.restore();
        }
    }
    if (selected && screen)
        invertBox(painter, cell.box);
}

void TextRenderer::drawLine(QPainter &painter, const QRectF &rect, const QFont &font, const QString &text, bool asPath,
                            bool forceClip)
{
    if (!asPath) {
        if (!forceClip) {
            painter.setFont(font);
            painter.drawText(rect, kLineFlags, text); // clips to rect when the text overflows it
            return;
        }
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.setFont(font);
        painter.drawText(rect, kLineFlags | Qt::TextDontClip, text);
        painter.restore();
        return;
    }
    // Same placement as drawText: the line's bottom on the rectangle's bottom.
    const QFontMetricsF metrics(font);
    QPainterPath path;
    path.addText(QPointF(rect.left(), rect.bottom() - metrics.descent()), font, text);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillPath(path, painter.pen().color());
    painter.restore();
}

// The glyph of the line end itself, from the notation font at 15 points,
// top-left at (box left, box bottom - 20). Drawn by glyph index: as text, Qt
// would turn the control codes 10 and 13 into spaces or line breaks.
void TextRenderer::drawLineEndMark(QPainter &painter, const ScoreCell &cell)
{
    if (!m_markFontReady) {
        LogFont mark;
        mark.height = -pointsToUnits(kMarkPoints);
        mark.setFaceName(QStringLiteral("Melonta"));
        m_markFont = QRawFont::fromFont(toQFont(mark));
        m_markFontReady = true;
    }
    if (!m_markFont.isValid())
        return;
    const uint16_t glyph = cell.glyph();
    const QList<quint32> indexes = m_markFont.glyphIndexesForString(QString(QChar(glyph)));
    if (indexes.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_markFont);
    run.setGlyphIndexes(indexes);
    run.setPositions({QPointF(0, 0)});
    const int markHeight = pointsToUnits(kMarkPoints);
    painter.save();
    painter.setPen(toQColor(glyph == GlyphCode::LineEnd ? kLineEndMarkColour : kDistributedMarkColour));
    painter.drawGlyphRun(QPointF(cell.box.left, double(cell.box.bottom) - markHeight + m_markFont.ascent()), run);
    painter.restore();
}

void TextRenderer::highlightBox(QPainter &painter, const Box &box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(box.toQRectF(), toQColor(kHighlightColour));
    painter.restore();
}

void TextRenderer::invertBox(QPainter &painter, const Box &box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(box.toQRectF(), Qt::black);
    painter.restore();
}

} // namespace melonta
