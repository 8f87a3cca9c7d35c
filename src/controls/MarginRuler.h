#pragma once
// The rulers along the top and the left of a score window: they show the
// page in millimetres with the margins shaded, and dragging a margin marker
// moves that margin of the page live, committing it on release.

#include <QPointer>
#include <QWidget>

namespace melonta {

// Where the page is on screen and what its margins are, in the units of the
// score (quarter millimetres) and the pixels of the watched widget.
struct RulerGeometry {
    double zoom = 1.0; // pixels per unit
    QPointF pageOrigin; // top-left corner of the shown page, in pixels of the watched widget
    int pageWidth = 840; // units
    int pageHeight = 1188; // units
    int marginLeft = 0; // units
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    bool valid = false;
};

class MarginRulerClient {
public:
    virtual ~MarginRulerClient() = default;
    virtual RulerGeometry rulerGeometry() const = 0;
    // The four margins as pixel distances at the current zoom; released is
    // false while a marker is dragged and true when the button is let go.
    virtual void setMarginsFromRuler(int left, int top, int right, int bottom, bool released) = 0;
};

class MarginRuler final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThickness = 22;
    static constexpr int kMinimumTextSpan = 40; // units kept between opposite margins

    // watched: the widget the page is drawn in (the view's viewport); the
    // ruler repaints whenever it does.
    MarginRuler(Qt::Orientation orientation, MarginRulerClient *client, QWidget *watched, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    QSize sizeHint() const override;

    // Pixel position along the ruler of the start and end margin marker (for tests).
    double markerPosition(bool start) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Marker { None, Start, End };
    double pageStart(const RulerGeometry &g) const; // pixel of the page edge along the ruler
    int pageLength(const RulerGeometry &g) const; // units
    Marker markerAt(double position) const;
    void dragTo(double position, bool released);

    Qt::Orientation m_orientation;
    MarginRulerClient *m_client;
    QPointer<QWidget> m_watched;
    Marker m_dragging = Marker::None;
    RulerGeometry m_dragGeometry;
};

} // namespace melonta
