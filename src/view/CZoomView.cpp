#include "view/CZoomView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace melonta {

CZoomView::CZoomView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // The buffer covers every pixel, so the window is never erased first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    horizontalScrollBar()->setSingleStep(kLineStep);
    verticalScrollBar()->setSingleStep(kLineStep);
    setZoom(kInitialZoom);
}

CZoomView::~CZoomView() = default;

void CZoomView::setZoom(float z)
{
    if (!(z > kMinimumZoom)) // also catches NaN
        z = kMinimumZoom;
    else if (z >= kMaximumZoom)
        z = kMaximumZoom;
    m_zoom = z;
    m_deviceSize = QSize(static_cast<int>(std::lround(m_documentSize.width() * static_cast<double>(m_zoom))),
                         static_cast<int>(std::lround(m_documentSize.height() * static_cast<double>(m_zoom))));
    updateScrollRanges();
    viewport()->update();
}

double CZoomView::scale() const { return static_cast<double>(std::lround(m_zoom * 100.0f)) / 100.0; }

void CZoomView::setDocumentSize(const QSize &size)
{
    m_documentSize = size;
    setZoom(m_zoom);
}

void CZoomView::zoomIn()
{
    setZoom(m_zoom + kZoomStep);
    placeCaret();
}

void CZoomView::zoomOut()
{
    setZoom(m_zoom - kZoomStep);
    placeCaret();
}

void CZoomView::zoomRestore()
{
    setZoom(1.0f);
    placeCaret();
}

int CZoomView::centringOffset() const
{
    const int window = viewport()->width();
    return m_deviceSize.width() < window ? (window - m_deviceSize.width()) / 2 : 0;
}

QTransform CZoomView::documentToDevice() const
{
    const double s = scale();
    return QTransform(s, 0, 0, s, centringOffset() - horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

QPointF CZoomView::toDocument(const QPointF &devicePoint) const
{
    return documentToDevice().inverted().map(devicePoint);
}

QPoint CZoomView::toDevice(const QPointF &documentPoint) const
{
    return documentToDevice().map(documentPoint).toPoint();
}

int CZoomView::toDeviceLength(double units) const { return static_cast<int>(std::lround(units * scale())); }

bool CZoomView::scrollIntoView(const QRect &r)
{
    const int cw = viewport()->width();
    const int ch = viewport()->height();
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    const int oldH = h->value();
    const int oldV = v->value();
    if (r.width() < cw) {
        if (r.x() + r.width() > cw)
            h->setValue(oldH + r.x() + r.width() - cw);
        else if (r.x() < 0)
            h->setValue(oldH + r.x() - r.width());
    }
    if (r.height() < ch) {
        if (r.y() + r.height() > ch)
            v->setValue(oldV + r.y() + r.height() - ch);
        else if (r.y() < 0)
            v->setValue(oldV + r.y() - r.height());
    }
    const bool scrolled = h->value() != oldH || v->value() != oldV;
    if (scrolled)
        viewport()->update();
    return scrolled;
}

void CZoomView::updateScrollRanges()
{
    // QScrollBar values are 32-bit ints: documents far taller than 32767
    // pixels scroll with their full range.
    const QSize window = viewport()->size();
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    h->setPageStep(kPageStepX);
    v->setPageStep(kPageStepY);
    h->setRange(0, std::max(0, m_deviceSize.width() - window.width()));
    v->setRange(0, std::max(0, m_deviceSize.height() - window.height()));
}

void CZoomView::ensureBuffer()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = viewport()->size() * ratio;
    if (m_buffer.size() != pixels || m_buffer.devicePixelRatio() != ratio) {
        m_buffer = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        m_buffer.setDevicePixelRatio(ratio);
        m_buffer.fill(Qt::white);
    }
}

void CZoomView::renderToBuffer(const QRect &deviceClip)
{
    ensureBuffer();
    QPainter painter(&m_buffer);
    painter.setClipRect(deviceClip);
    const QTransform transform = documentToDevice();
    painter.setTransform(transform);

    // The clip box in document units, one unit larger on every side so
    // rounding never leaves a seam.
    const QRect docRect = transform.inverted().mapRect(QRectF(deviceClip)).toAlignedRect();
    const melonta::Box clip{docRect.left() - 1, docRect.top() - 1, docRect.right() + 2, docRect.bottom() + 2};

    // Desk, white pages with a thin border and a shadow along the right and
    // bottom edges.
    painter.fillRect(clip.toQRectF(), palette().color(QPalette::Dark));
    const int left = kPageOrigin;
    const int top = kPageOrigin;
    const int right = m_documentSize.width() - kPageOrigin;
    const int bottom = m_documentSize.height() - kPageOrigin;
    QPen border(Qt::black, 0); // cosmetic: one pixel whatever the zoom
    painter.setPen(border);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(left, top, right - left, bottom - top));
    painter.setBrush(Qt::NoBrush);
    QPen shadow(Qt::black, 2);
    shadow.setCapStyle(Qt::FlatCap);
    painter.setPen(shadow);
    painter.drawPolyline(QPolygonF{QPointF(left + 1, bottom), QPointF(right + 1, bottom), QPointF(right + 1, top + 1)});

    drawDocument(painter, clip);
}

void CZoomView::paintEvent(QPaintEvent *event)
{
    const QRect clip = event->rect();
    renderToBuffer(clip);
    QPainter window(viewport());
    const qreal ratio = m_buffer.devicePixelRatio();
    window.drawImage(clip, m_buffer, QRectF(clip.topLeft() * ratio, clip.size() * ratio));
    drawOverlay(window);
}

void CZoomView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    ensureBuffer();
    updateScrollRanges();
    viewport()->update();
    if (m_updated)
        placeCaretAfterResize();
}

void CZoomView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = event->angleDelta().y();
        if (delta > 0)
            zoomIn();
        else
            zoomOut();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void CZoomView::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace melonta
