#include "controls/MarginRuler.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace melonta {
namespace {
constexpr int kUnitsPerCentimetre = 40;
constexpr double kGrabDistance = 5.0;
} // namespace

MarginRuler::MarginRuler(Qt::Orientation orientation, MarginRulerClient *client, QWidget *watched, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_client(client)
    , m_watched(watched)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("horizontalRuler") : QStringLiteral("verticalRuler"));
    setMouseTracking(true);
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
    if (watched)
        watched->installEventFilter(this);
}

QSize MarginRuler::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(200, kThickness) : QSize(kThickness, 200);
}

double MarginRuler::pageStart(const RulerGeometry &g) const
{
    // The page origin is known in the watched widget; map it into the ruler.
    QPointF origin = g.pageOrigin;
    if (m_watched) {
        const QPoint offset = mapFromGlobal(m_watched->mapToGlobal(QPoint(0, 0)));
        origin += offset;
    }
    return m_orientation == Qt::Horizontal ? origin.x() : origin.y();
}

int MarginRuler::pageLength(const RulerGeometry &g) const
{
    return m_orientation == Qt::Horizontal ? g.pageWidth : g.pageHeight;
}

double MarginRuler::markerPosition(bool start) const
{
    const RulerGeometry g = m_client ? m_client->rulerGeometry() : RulerGeometry{};
    if (!g.valid)
        return -1;
    const double origin = pageStart(g);
    if (m_orientation == Qt::Horizontal)
        return start ? origin + g.marginLeft * g.zoom : origin + (g.pageWidth - g.marginRight) * g.zoom;
    return start ? origin + g.marginTop * g.zoom : origin + (g.pageHeight - g.marginBottom) * g.zoom;
}

void MarginRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const RulerGeometry g = m_client ? m_client->rulerGeometry() : RulerGeometry{};
    if (!g.valid || g.zoom <= 0)
        return;
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double origin = pageStart(g);
    const double length = pageLength(g) * g.zoom;
    const double start = markerPosition(true);
    const double end = markerPosition(false);
    auto band = [&](double from, double to) {
        return horizontal ? QRectF(from, 3, to - from, kThickness - 6) : QRectF(3, from, kThickness - 6, to - from);
    };
    p.fillRect(band(origin, origin + length), QColor(0xd4, 0xd4, 0xd4));
    p.fillRect(band(start, end), Qt::white);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(band(origin, origin + length));

    // Ticks every 5 mm, numbered every centimetre from the page edge.
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    p.setPen(QColor(0x40, 0x40, 0x40));
    const int halfCentimetre = kUnitsPerCentimetre / 2;
    const bool crowded = kUnitsPerCentimetre * g.zoom < 18;
    for (int u = 0; u <= pageLength(g); u += halfCentimetre) {
        const double at = origin + u * g.zoom;
        if (at < -20 || at > (horizontal ? width() : height()) + 20)
            continue;
        const bool whole = u % kUnitsPerCentimetre == 0;
        const double tick = whole ? 6 : 3;
        if (horizontal)
            p.drawLine(QPointF(at, kThickness - 3), QPointF(at, kThickness - 3 - tick));
        else
            p.drawLine(QPointF(kThickness - 3, at), QPointF(kThickness - 3 - tick, at));
        const int centimetre = u / kUnitsPerCentimetre;
        if (whole && u > 0 && (!crowded || centimetre % 5 == 0)) {
            const QString label = QString::number(centimetre);
            if (horizontal)
                p.drawText(QRectF(at - 10, 2, 20, 11), Qt::AlignCenter, label);
            else
                p.drawText(QRectF(1, at - 6, 12, 12), Qt::AlignCenter, label);
        }
    }

    // Margin markers: small triangles pointing into the text area.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x20, 0x40, 0x80));
    p.setBrush(QColor(0x5a, 0x8a, 0xd0));
    for (double at : {start, end}) {
        QPolygonF triangle;
        if (horizontal)
            triangle << QPointF(at - 5, kThickness - 1) << QPointF(at + 5, kThickness - 1)
                     << QPointF(at, kThickness - 8);
        else
            triangle << QPointF(kThickness - 1, at - 5) << QPointF(kThickness - 1, at + 5)
                     << QPointF(kThickness - 8, at);
        p.drawPolygon(triangle);
    }
}

MarginRuler::Marker MarginRuler::markerAt(double position) const
{
    const double start = markerPosition(true);
    const double end = markerPosition(false);
    if (start < 0 && end < 0)
        return Marker::None;
    const double toStart = std::abs(position - start);
    const double toEnd = std::abs(position - end);
    if (toStart <= kGrabDistance && toStart <= toEnd)
        return Marker::Start;
    if (toEnd <= kGrabDistance)
        return Marker::End;
    return Marker::None;
}

void MarginRuler::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_client)
        return;
    const double position = m_orientation == Qt::Horizontal ? event->position().x() : event->position().y();
    m_dragging = markerAt(position);
    if (m_dragging != Marker::None)
        m_dragGeometry = m_client->rulerGeometry();
}

void MarginRuler::mouseMoveEvent(QMouseEvent *event)
{
    const double position = m_orientation == Qt::Horizontal ? event->position().x() : event->position().y();
    if (m_dragging != Marker::None) {
        dragTo(position, false);
        return;
    }
    const Qt::CursorShape shape = m_orientation == Qt::Horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
    setCursor(markerAt(position) != Marker::None ? shape : Qt::ArrowCursor);
}

void MarginRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_dragging == Marker::None)
        return;
    const double position = m_orientation == Qt::Horizontal ? event->position().x() : event->position().y();
    dragTo(position, true);
    m_dragging = Marker::None;
}

void MarginRuler::dragTo(double position, bool released)
{
    const RulerGeometry &g = m_dragGeometry;
    if (!g.valid || g.zoom <= 0)
        return;
    const bool horizontal = m_orientation == Qt::Horizontal;
    const int length = pageLength(g);
    const int oppositeStart = horizontal ? g.marginLeft : g.marginTop;
    const int oppositeEnd = horizontal ? g.marginRight : g.marginBottom;
    const double units = (position - pageStart(g)) / g.zoom;

    // Margins stay on the page and leave some room for the notes.
    int marginStart = oppositeStart;
    int marginEnd = oppositeEnd;
    if (m_dragging == Marker::Start)
        marginStart = std::clamp(static_cast<int>(std::lround(units)), 0, length - oppositeEnd - kMinimumTextSpan);
    else
        marginEnd
            = std::clamp(static_cast<int>(std::lround(length - units)), 0, length - oppositeStart - kMinimumTextSpan);
    marginStart = std::max(marginStart, 0);
    marginEnd = std::max(marginEnd, 0);

    auto toPixels = [&](int u) { return static_cast<int>(std::lround(u * g.zoom)); };
    if (horizontal)
        m_client->setMarginsFromRuler(toPixels(marginStart), toPixels(g.marginTop), toPixels(marginEnd),
                                      toPixels(g.marginBottom), released);
    else
        m_client->setMarginsFromRuler(toPixels(g.marginLeft), toPixels(marginStart), toPixels(g.marginRight),
                                      toPixels(marginEnd), released);
    update();
}

bool MarginRuler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && (event->type() == QEvent::Paint || event->type() == QEvent::Resize))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace melonta
