#include "parts/PartRenderer.h"

#include "document/Colour.h"
#include "document/FontMapping.h"
#include "parts/PartHandles.h"
#include "parts/PartKinds.h"
#include "parts/PartList.h"
#include "parts/PictureStore.h"
#include "parts/ScorePart.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace melonta {

namespace {

// Line widths a damaged file may hold are limited to what a pen can take;
// a negative one draws a hairline.
constexpr int32_t kMaxLineWidth = 20000;

// A rectangle far larger than any text, used to align text to a point or
// a line with QPainter's rectangle-based text drawing.
constexpr double kFar = 1.0e6;

// Everything the drawing of one part's content needs, set up once.
class ContentPainter {
public:
    ContentPainter(QPainter &painter, const ScorePart &part, const Box &clip, bool notationAsPaths)
        : p(painter)
        , asPaths(notationAsPaths && isNotationFace(part.font))
        , font(toQFont(part.font))
        , metrics(font)
        , clipTop(clip.top)
        , clipBottom(clip.bottom)
        , l(part.rect.left)
        , t(part.rect.top)
        , r(part.rect.right)
        , b(part.rect.bottom)
        , w(r - l)
        , h(b - t)
        , pw(std::clamp(part.lineWidth, 0, kMaxLineWidth) * 0.5)
        , lineColour(toQColor(part.lineColour))
    {
        p.setFont(font);
        p.setPen(toQColor(part.textColour));
        p.setBrush(Qt::NoBrush);
        p.setBackgroundMode(Qt::TransparentMode);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }

    // Text extent as whole units, like the layout measures cells.
    int width(const QString &s) const { return static_cast<int>(std::ceil(metrics.horizontalAdvance(s) - 1e-6)); }
    int height() const { return static_cast<int>(std::ceil(metrics.height() - 1e-6)); }

    // Whether a line of text with its top at y can show inside the clip; the
    // repeated glyphs of tall shapes skip the lines that cannot.
    bool visible(double y) const { return y < clipBottom && y + metrics.height() > clipTop; }

    void textAt(double x, double y, const QString &s)
    {
        if (visible(y))
            textAtBaseline(QPointF(x, y + metrics.ascent()), s);
    }
    void textIn(const QRectF &rect, int align, const QString &s)
    {
        if (!asPaths) {
            p.drawText(rect, align | Qt::TextSingleLine | Qt::TextDontClip, s);
            return;
        }
        // The placement drawText would choose, computed for the outline.
        const double advance = metrics.horizontalAdvance(s);
        double x = rect.left();
        if (align & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - advance) / 2;
        else if (align & Qt::AlignRight)
            x = rect.right() - advance;
        double y = rect.top() + metrics.ascent();
        if (align & Qt::AlignVCenter)
            y = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
        else if (align & Qt::AlignBottom)
            y = rect.bottom() - metrics.descent();
        textAtBaseline(QPointF(x, y), s);
    }
    // Exported notation is drawn as outlines: other programs showing a copied
    // or exported picture do not have the notation fonts.
    void textAtBaseline(const QPointF &baseline, const QString &s)
    {
        if (!asPaths) {
            p.drawText(baseline, s);
            return;
        }
        QPainterPath path;
        path.addText(baseline, font, s);
        p.fillPath(path, p.pen().color());
    }
    void topCentred(double x0, double y0, double x1, const QString &s)
    {
        if (visible(y0))
            textIn(QRectF(x0, y0, x1 - x0, kFar), Qt::AlignHCenter | Qt::AlignTop, s);
    }
    void bottomCentred(double x0, double yBottom, double x1, const QString &s)
    {
        if (visible(yBottom - metrics.height()))
            textIn(QRectF(x0, yBottom - kFar, x1 - x0, kFar), Qt::AlignHCenter | Qt::AlignBottom, s);
    }
    void centred(const QRectF &rect, const QString &s) { textIn(rect, Qt::AlignCenter, s); }

    QPen pen() const
    {
        QPen pen(lineColour);
        pen.setWidthF(pw);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }
    void line(double x0, double y0, double x1, double y1)
    {
        QPainterPath path(QPointF(x0, y0));
        path.lineTo(x1, y1);
        p.strokePath(path, pen());
    }
    void stroke(const QPainterPath &path) { p.strokePath(path, pen()); }
    void fill(QPainterPath path)
    {
        path.setFillRule(Qt::OddEvenFill);
        p.fillPath(path, lineColour);
    }
    void bezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3)
    {
        QPainterPath path(QPointF(x0, y0));
        path.cubicTo(x1, y1, x2, y2, x3, y3);
        stroke(path);
    }

    QPainter &p;
    const bool asPaths;
    QFont font;
    QFontMetricsF metrics;
    const double clipTop, clipBottom;
    const int l, t, r, b, w, h;
    const double pw;
    const QColor lineColour;
};

QString glyph(int code) { return QString(QChar(static_cast<char16_t>(code))); }

// --- stroked shapes ------------------------------------------------------

void drawVolta(ContentPainter &c, const QString &text, bool leftPost, bool rightPost, bool textRight)
{
    if (textRight)
        c.textAt(c.r - c.width(text), c.t, text);
    else
        c.textAt(c.l, c.t, text);
    if (leftPost)
        c.line(c.l, c.b, c.l, c.t);
    c.line(c.l, c.t + c.pw / 2, c.r, c.t + c.pw / 2);
    if (rightPost)
        c.line(c.r, c.t, c.r, c.b);
}

struct TextBox {
    int x, tw, th, m;
};

TextBox drawArchText(ContentPainter &c, const QString &text)
{
    const int tw = c.width(text);
    const int th = c.height();
    const int x = c.l + (c.w - tw) / 2;
    c.textAt(x, c.t, text);
    return {x, tw, th, c.t + th / 2};
}

void drawTupletArch(ContentPainter &c, const QString &text)
{
    const TextBox tb = drawArchText(c, text);
    const double g = c.w - tb.tw;
    c.bezier(c.l, c.b, c.l + 0.2 * g, tb.m, c.l + 0.5 * g, tb.m, tb.x, tb.m);
    c.bezier(c.r, c.b, c.r - 0.2 * g, tb.m, c.r - 0.5 * g, tb.m, tb.x + tb.tw, tb.m);
}

void drawFraction(ContentPainter &c, const QString &text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const QString upper = slash < 0 ? QString() : text.left(slash);
    const QString lower = slash < 0 ? text : text.mid(slash + 1);
    const int mid = c.t + c.h / 2;
    c.centred(QRectF(c.l, c.t, c.w, mid - c.t), upper);
    c.centred(QRectF(c.l, mid, c.w, c.b - mid), lower);
    c.line(c.l, mid, c.r, mid);
}

// --- filled shapes ---------------------------------------------------------

void fillArch(ContentPainter &c)
{
    const double l = c.l, t = c.t, r = c.r, b = c.b, pw = c.pw;
    const int ci = c.l + c.w / 2;
    const double cx = ci;
    const double q = (ci - c.l) / 4;
    const double q2 = (c.r - ci) / 4;
    QPainterPath path(QPointF(cx, t));
    path.cubicTo(cx - q, t, l + q, t, l, b);
    path.lineTo(l + pw / 2, b);
    path.cubicTo(l + q, t + pw, cx - q, t + pw, cx, t + pw);
    path.cubicTo(cx + q2, t + pw, r - q2, t + pw, r - pw / 2, b);
    path.lineTo(r, b);
    path.cubicTo(r - q2, t, cx + q2, t, cx, t);
    c.fill(path);
}

void fillRising(ContentPainter &c)
{
    const double l = c.l, t = c.t, r = c.r, b = c.b, pw = c.pw;
    const double q = c.w / 4;
    QPainterPath path(QPointF(l, b));
    path.cubicTo(l + q, t, r - q, t, r, t);
    path.lineTo(r, t + pw);
    path.cubicTo(r - q, t + pw, l + q, t + pw, l + pw / 2, b);
    path.lineTo(l, b);
    c.fill(path);
}

void fillFalling(ContentPainter &c)
{
    const double l = c.l, t = c.t, r = c.r, b = c.b, pw = c.pw;
    const double q = c.w / 4;
    QPainterPath path(QPointF(l, t));
    path.cubicTo(l + q, t, r - q, t, r, b);
    path.lineTo(r - pw / 2, b);
    path.cubicTo(r - q, t + pw, l + q, t + pw, l, t + pw);
    path.lineTo(l, t);
    c.fill(path);
}

void fillFlatBracket(ContentPainter &c, bool leftEnd, bool rightEnd)
{
    const double l = c.l, t = c.t, r = c.r, b = c.b, pw = c.pw;
    const double s = c.h;
    QPainterPath path;
    if (leftEnd) {
        path.moveTo(l, b);
        path.cubicTo(l + 0.25 * s, t, l + 0.75 * s, t, l + s, t);
    } else {
        path.moveTo(l, t);
    }
    if (rightEnd) {
        path.lineTo(r - s, t);
        path.cubicTo(r - 0.75 * s, t, r - 0.25 * s, t, r, b);
        path.lineTo(r - pw / 2, b);
        path.cubicTo(r - 0.25 * s, t + pw, r - 0.75 * s, t + pw, r - s, t + pw);
    } else {
        path.lineTo(r, t);
        path.lineTo(r, t + pw);
    }
    if (leftEnd) {
        path.lineTo(l + s, t + pw);
        path.cubicTo(l + 0.75 * s, t + pw, l + 0.25 * s, t + pw, l + pw / 2, b);
        path.lineTo(l, b);
    } else {
        path.lineTo(l, t + pw);
        path.lineTo(l, t);
    }
    c.fill(path);
}

void fillTupletArch(ContentPainter &c, const QString &text)
{
    const TextBox tb = drawArchText(c, text);
    const double l = c.l, r = c.r, b = c.b, pw = c.pw, m = tb.m;
    const double e = tb.x;
    const double ql = (tb.x - c.l) / 4;
    QPainterPath left(QPointF(l, b));
    left.cubicTo(l + ql, m, e - ql, m, e, m);
    left.lineTo(e, m + pw);
    left.cubicTo(e - ql, m + pw, l + ql, m + pw, l + pw / 2, b);
    left.lineTo(l, b);
    c.fill(left);

    const int fi = tb.x + tb.tw;
    const double f = fi;
    const double qr = (c.r - fi) / 4;
    QPainterPath right(QPointF(f, m));
    right.cubicTo(f + qr, m, r - qr, m, r, b);
    right.lineTo(r - pw / 2, b);
    right.cubicTo(r - qr, m + pw, f + qr, m + pw, f, m + pw);
    right.lineTo(f, m);
    c.fill(right);
}

void fillFlatTupletBracket(ContentPainter &c, const QString &text)
{
    const TextBox tb = drawArchText(c, text);
    const double l = c.l, r = c.r, b = c.b, pw = c.pw, m = tb.m;
    const double s = c.b - tb.m;
    const double x = tb.x;
    QPainterPath left(QPointF(l, b));
    left.cubicTo(l + 0.25 * s, m, l + 0.75 * s, m, l + s, m);
    left.lineTo(x, m);
    left.lineTo(x, m + pw);
    left.lineTo(l + s, m + pw);
    left.cubicTo(l + 0.75 * s, m + pw, l + 0.25 * s, m + pw, l + pw / 2, b);
    left.lineTo(l, b);
    c.fill(left);

    const double f = tb.x + tb.tw;
    QPainterPath right(QPointF(f, m));
    right.lineTo(r - s, m);
    right.cubicTo(r - 0.75 * s, m, r - 0.25 * s, m, r, b);
    right.lineTo(r - pw / 2, b);
    right.cubicTo(r - 0.25 * s, m + pw, r - 0.75 * s, m + pw, r - s, m + pw);
    right.lineTo(f, m + pw);
    right.lineTo(f, m);
    c.fill(right);
}

void fillBrace(ContentPainter &c, bool pointLeft)
{
    const double l = c.l, t = c.t, r = c.r, b = c.b, pw = c.pw, h = c.h;
    const double mid = c.t + c.h / 2;
    // Each arm runs from the point to its end along one curve and back along
    // another; the pen-width offsets of the control points give it its
    // thickness. The right-pointing brace traces its lower arm as its upper
    // arm turned over, so its points are not those of the left one mirrored.
    QPainterPath path;
    if (pointLeft) {
        path.moveTo(l, mid);
        path.cubicTo(r + pw, t + 0.375 * h, l, t + 0.125 * h, r, t);
        path.cubicTo(l - pw, t + 0.125 * h, r, t + 0.375 * h, l, mid);
        path.cubicTo(r, b - 0.375 * h, l - pw, b - 0.125 * h, r, b);
        path.cubicTo(l, b - 0.125 * h, r + pw, b - 0.375 * h, l, mid);
    } else {
        path.moveTo(r, mid);
        path.cubicTo(l - pw, t + 0.375 * h, r, t + 0.125 * h, l, t);
        path.cubicTo(r + pw, t + 0.125 * h, l, t + 0.375 * h, r, mid);
        path.cubicTo(l - pw, b - 0.375 * h, r, b - 0.125 * h, l, b);
        path.cubicTo(r + pw, b - 0.125 * h, l, b - 0.375 * h, r, mid);
    }
    c.fill(path);
}

// --- glyph-built shapes ------------------------------------------------------

void drawStacked(ContentPainter &c, const QString &text)
{
    const int n = static_cast<int>(text.size());
    if (n == 0)
        return;
    const int s = c.h / n;
    for (int i = 0; i < n; ++i)
        c.textAt(c.l, c.t + i * s, text.mid(i, 1));
}

void drawGlyphBracket(ContentPainter &c, int top, int bottom, int filler, bool alignRight)
{
    const int th = c.height();
    const int twBottom = c.width(glyph(bottom));
    const int x = alignRight ? c.r - twBottom : c.l;
    c.textAt(alignRight ? c.r - c.width(glyph(top)) : c.l, c.t, glyph(top));
    c.textAt(x, c.b - th, glyph(bottom));
    // The filler glyphs overlap by two units; a font too small to step
    // forward draws no filler rather than looping.
    const int step = th - 2;
    if (step <= 0)
        return;
    for (int y = c.t + th - 1; y < c.b - th; y += step)
        c.textAt(x, y, glyph(filler));
}

void drawGlyphBrace(ContentPainter &c, int top, int middle, int bottom)
{
    constexpr int kFiller = 1374;
    // The top piece is cut off where the upper third of the brace ends.
    c.p.save();
    c.p.setClipRect(QRectF(c.l, c.t, c.w, (c.b - (2 * c.h) / 3 + 1) - c.t), Qt::IntersectClip);
    c.topCentred(c.l, c.t, c.r, glyph(top));
    c.p.restore();
    c.centred(QRectF(c.l, c.t, c.w, c.h), glyph(middle));
    c.bottomCentred(c.l, c.b, c.r, glyph(bottom));
    const int th = c.height();
    const int p = th / 2;
    if (3 * th >= c.h || p <= 0)
        return;
    for (int y = c.t; y + th < c.t + c.h / 2 - p;) {
        y += p;
        c.topCentred(c.l, y, c.r, glyph(kFiller));
    }
    for (int y = c.b; y - th > c.b - c.h / 2 + p;) {
        y -= p;
        c.bottomCentred(c.l, y, c.r, glyph(kFiller));
    }
}

// --- text ------------------------------------------------------------------

void drawVertical(ContentPainter &c, const QString &text)
{
    const int n = static_cast<int>(text.size());
    if (n == 0)
        return;
    const int s = c.h / n;
    for (int i = 0; i < n; ++i)
        c.centred(QRectF(c.l, c.t + i * s, c.w, s), text.mid(i, 1));
}

void drawDistributed(ContentPainter &c, const QString &text)
{
    const int n = static_cast<int>(text.size());
    const int tw = c.width(text);
    const int g = n > 1 ? (c.w - tw) / (n - 1) : 0;
    const int ch = c.height();
    for (int i = 0; i < n; ++i) {
        const QString one = text.mid(i, 1);
        const int cw = c.width(one);
        c.textAt(c.l + i * (cw + g), c.t + (c.h - ch) / 2, one);
    }
}

} // namespace

// --- PartRenderer ---------------------------------------------------------------

QString PartRenderer::picturePlaceholder() { return QStringLiteral("请双击此处后导入图片"); }

int PartRenderer::pageNumberAt(int32_t top, int32_t pageHeight) { return pageHeight > 0 ? top / pageHeight + 1 : 1; }

QString PartRenderer::replacePageNumber(const QString &text, int page)
{
    QString out = text;
    const QString number = QString::number(page);
    if (out.contains(QLatin1String("%p")))
        out.replace(QLatin1String("%p"), number);
    else
        out.replace(QLatin1String("p%"), number);
    return out;
}

void PartRenderer::drawList(QPainter &painter, const PartList &parts, uint32_t layerMask) const
{
    for (int i = 0; i < parts.count(); ++i) {
        const ScorePart &part = parts.at(i);
        if ((part.style & layerMask) == 0)
            continue;
        if (part.has(PartStyle::PageTemplate) || part.rect.intersects(m_context.clip))
            draw(painter, part);
    }
}

void PartRenderer::draw(QPainter &painter, const ScorePart &part) const
{
    if (part.rect.intersects(m_context.clip))
        drawOnce(painter, part);
    if (part.has(PartStyle::PageTemplate) && m_context.pageHeight > 0) {
        ScorePart copy = part;
        for (;;) {
            // Tested in 64 bits first: a rectangle read from a file may lie
            // anywhere in the 32-bit range.
            if (int64_t(copy.rect.bottom) + m_context.pageHeight >= m_context.totalHeight)
                break;
            copy.rect.top += m_context.pageHeight;
            copy.rect.bottom += m_context.pageHeight;
            if (copy.rect.intersects(m_context.clip))
                drawOnce(painter, copy);
        }
    }
    if (m_context.device == DeviceKind::Screen && part.isSelected())
        drawSelection(painter, part);
}

void PartRenderer::drawOnce(QPainter &painter, const ScorePart &part) const
{
    // No page comes near these coordinates; a rectangle beyond them (a
    // damaged file) is not drawn rather than overflowing the geometry.
    constexpr int32_t kLimit = 1 << 24;
    const Box &r = part.rect;
    for (int32_t v : {r.left, r.top, r.right, r.bottom})
        if (v > kLimit || v < -kLimit)
            return;
    painter.save();
    drawContent(painter, part);
    painter.restore();
}

void PartRenderer::drawSelection(QPainter &painter, const ScorePart &part) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen frame(QColor(90, 90, 40));
    frame.setStyle(Qt::DotLine);
    frame.setWidth(0);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    const Box &r = part.rect;
    painter.drawRect(QRectF(r.left - 1, r.top - 1, r.width() + 2, r.height() + 2));
    painter.setPen(Qt::NoPen);
    const double size = m_context.handleSize;
    const unsigned mask = PartHandles::mask(r, size);
    const bool outside = (part.style & PartStyle::ResizeOutside) != 0;
    for (int i = 0; i < PartHandles::Count; ++i)
        if (mask & (1u << i))
            painter.fillRect(PartHandles::rectOf(r, i, size, outside), QColor(20, 20, 150));
    painter.restore();
}

void PartRenderer::drawContent(QPainter &painter, const ScorePart &part) const
{
    ContentPainter c(painter, part, m_context.clip, m_context.device == DeviceKind::Export);
    const QString &text = part.text;
    switch (part.kindCode()) {
    case 178:
        break;
    case 179: // opening wedge
        c.line(c.l, c.t + c.h / 2, c.r, c.t);
        c.line(c.l, c.t + c.h / 2, c.r, c.b);
        break;
    case 189: // closing wedge
        c.line(c.r, c.t + c.h / 2, c.l, c.t);
        c.line(c.r, c.t + c.h / 2, c.l, c.b);
        break;
    case 1026:
        if (c.h < c.w)
            c.line(c.l, c.t + c.h / 2, c.r, c.t + c.h / 2);
        else
            c.line(c.l + c.w / 2, c.t, c.l + c.w / 2, c.b);
        break;
    case 926:
        drawVolta(c, text, true, false, false);
        break;
    case 927:
        drawVolta(c, text, false, true, true);
        break;
    case 928:
        drawVolta(c, text, true, true, false);
        break;
    case 955:
    case 36745: {
        const double q = c.w / 4;
        c.bezier(c.l, c.b, c.l + q, c.t, c.r - q, c.t, c.r, c.b);
        break;
    }
    case 1029:
    case 36746: {
        const double q = c.w / 4;
        c.bezier(c.l, c.b, c.l + q, c.t, c.r - q, c.t, c.r, c.t);
        break;
    }
    case 1031:
    case 36747: {
        const double q = c.w / 4;
        c.bezier(c.r, c.b, c.r - q, c.t, c.l + q, c.t, c.l, c.t);
        break;
    }
    case 954:
    case 36744:
        drawTupletArch(c, text);
        break;
    case 956:
        c.centred(QRectF(c.l, c.t, c.w, c.h), text);
        c.p.setBrush(Qt::NoBrush);
        c.p.strokePath(
            [&] {
                QPainterPath p;
                p.addRect(c.l, c.t, c.w, c.h);
                return p;
            }(),
            c.pen());
        break;
    case 957:
        c.centred(QRectF(c.l, c.t, c.w, c.h), text);
        c.p.strokePath(
            [&] {
                QPainterPath p;
                p.addEllipse(c.l, c.t, c.w, c.h);
                return p;
            }(),
            c.pen());
        break;
    case 961:
        drawFraction(c, text);
        break;
    case 36737:
        fillArch(c);
        break;
    case 36738:
        fillRising(c);
        break;
    case 36739:
        fillFalling(c);
        break;
    case 36741:
        if (2 * c.h < c.w)
            fillFlatBracket(c, true, true);
        break;
    case 36742:
        fillFlatBracket(c, true, false);
        break;
    case 36743:
        fillFlatBracket(c, false, true);
        break;
    case 36736:
        fillTupletArch(c, text);
        break;
    case 36740:
        if (2 * c.h < c.w)
            fillFlatTupletBracket(c, text);
        break;
    case 1358:
        fillBrace(c, true);
        break;
    case 1359:
        fillBrace(c, false);
        break;
    case 946:
    case 947:
        c.topCentred(c.l, c.t, c.r, text);
        c.bottomCentred(c.l, c.b, c.r, glyph(part.kindCode() == 946 ? 0x02CA : 0x02CB));
        break;
    case 4095:
        drawStacked(c, text);
        break;
    case 1348:
        drawGlyphBracket(c, 1346, 1347, 1349, false);
        break;
    case 1353:
        drawGlyphBracket(c, 1351, 1352, 1354, true);
        break;
    case 1370:
        drawGlyphBrace(c, 1371, 1372, 1373);
        break;
    case 1386:
        drawGlyphBrace(c, 1387, 1388, 1389);
        break;
    case 959: {
        // The store keeps a decoded, size-limited copy for drawing.
        const QImage image = m_context.pictures ? m_context.pictures->drawingImage(part.pictureKey()) : QImage();
        if (!image.isNull()) {
            c.p.drawImage(QRectF(c.l, c.t, c.w, c.h), image);
        } else {
            c.textIn(QRectF(c.l, c.t, c.w, c.h), Qt::AlignLeft | Qt::AlignVCenter, picturePlaceholder());
        }
        break;
    }
    default: {
        if (part.has(PartStyle::Vertical)) {
            drawVertical(c, text);
            break;
        }
        const QString shown = replacePageNumber(text, pageNumberAt(c.t, m_context.pageHeight));
        if (part.has(PartStyle::Distributed))
            drawDistributed(c, shown);
        else
            c.centred(QRectF(c.l, c.t, c.w, c.h), shown);
        break;
    }
    }
}

} // namespace melonta
