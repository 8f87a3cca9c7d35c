#pragma once
// A scroll view over the stacked pages with a zoom factor and double-buffered
// painting: everything is drawn in document units (0.25 mm) through one
// transform into an off-screen image, then copied to the window. The score
// view derives from it and supplies the drawing and the caret.

#include "document/Box.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QTransform>

namespace melonta {

class CZoomView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr float kInitialZoom = 1.4f;
    static constexpr float kMinimumZoom = 0.2f;
    static constexpr float kMaximumZoom = 10.0f;
    static constexpr float kZoomStep = 0.1f;
    static constexpr int kLineStep = 50; // device pixels per scroll arrow step
    static constexpr int kPageStepX = 640; // device pixels per scroll page step
    static constexpr int kPageStepY = 480;
    static constexpr int kPageOrigin = 20; // document units around the pages

    explicit CZoomView(QWidget *parent = nullptr);
    ~CZoomView() override;

    float zoom() const { return m_zoom; }
    // Clamps z to 0.2 .. 10.0, recomputes the device size and scroll ranges
    // and repaints everything. The scroll position keeps its pixel value.
    void setZoom(float z);
    // Device pixels per document unit: the zoom rounded to hundredths, as
    // the isotropic mapping with extents 100 and round(z * 100) gives it.
    double scale() const;

    // Logical size of everything shown and its zoomed size in pixels.
    QSize documentSize() const { return m_documentSize; }
    void setDocumentSize(const QSize &size);
    QSize deviceSize() const { return m_deviceSize; }

    // Document -> viewport pixels (zoom, scroll position, centring).
    QTransform documentToDevice() const;
    QPointF toDocument(const QPointF &devicePoint) const;
    QPoint toDevice(const QPointF &documentPoint) const;
    // Pixels of a length in document units, rounded.
    int toDeviceLength(double units) const;
    // Horizontal offset that centres pages narrower than the window.
    int centringOffset() const;

    // Scrolls so the device rectangle is visible when it fits the window,
    // leaving a margin of its own size when scrolling back. True if scrolled.
    bool scrollIntoView(const QRect &deviceRect);

    // The off-screen picture of the window and a way to rebuild part of it
    // without going through the event loop (benchmarks, tests).
    const QImage &buffer() const { return m_buffer; }
    void renderToBuffer(const QRect &deviceClip);

public slots:
    void zoomIn();
    void zoomOut();
    void zoomRestore();

protected:
    // Draws the view's content; the painter maps document units and is
    // clipped to clip (document units, already enlarged by one unit).
    virtual void drawDocument(QPainter &painter, const melonta::Box &clip) = 0;
    // Places (and shows) the caret after zooming.
    virtual void placeCaret() { }
    // Places it again after the window was resized.
    virtual void placeCaretAfterResize() { placeCaret(); }
    // Drawn over the copied buffer each paint (the blinking caret).
    virtual void drawOverlay(QPainter &) { }
    bool isUpdated() const { return m_updated; }
    void setUpdated() { m_updated = true; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRanges();
    void ensureBuffer();

    float m_zoom = kInitialZoom;
    QSize m_documentSize{880, 1228};
    QSize m_deviceSize;
    QImage m_buffer;
    bool m_updated = false;
};

} // namespace melonta
