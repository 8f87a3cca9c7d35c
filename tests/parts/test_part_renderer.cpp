// Drawing of every part kind, page templates with page numbers, layers,
// clipping, pictures and the selection frame.

#include "PartTestHelpers.h"

#include "parts/PartKinds.h"
#include "parts/PartList.h"
#include "parts/PartRenderer.h"
#include "parts/PictureStore.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

using namespace melonta;
using namespace melonta::testing;

namespace {

// Fonts every test machine has: glyph kinds need only "something drawn",
// so they do not depend on the generated notation fonts.
class RenderSettings {
public:
    RenderSettings()
    {
        settings.m_note.height = -24;
        settings.m_note.setFaceName(QStringLiteral("DejaVu Sans"));
        settings.m_text.height = -20;
        settings.m_text.weight = 400;
        settings.m_text.setFaceName(QStringLiteral("DejaVu Sans"));
    }
    ScopedPartSettings settings;
};

QImage blank(int w = 400, int h = 300)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

int ink(const QImage &image, const QRect &area)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++n;
    return n;
}

QRect inkBounds(const QImage &image, const QRect &area)
{
    QRect bounds;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

QImage draw(const ScorePart &part, PartDrawContext context = {}, QImage image = blank())
{
    QPainter painter(&image);
    PartRenderer(context).draw(painter, part);
    painter.end();
    return image;
}

ScorePart unselected(int32_t kind, Box rect)
{
    ScorePart p = partAt(kind, rect);
    p.style &= ~PartStyle::SelectedBits;
    return p;
}

// A paint device that keeps the paths drawn on it, so a shape's exact
// control points can be checked where pixels cannot tell them apart.
class PathRecorder final : public QPaintDevice {
public:
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const std::vector<QPainterPath> &paths() const { return m_engine.paths; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 400;
        case PdmHeight:
            return 300;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        Engine()
            : QPaintEngine(AllFeatures)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPath(const QPainterPath &path) override { paths.push_back(path); }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        Type type() const override { return User; }
        std::vector<QPainterPath> paths;
    };
    mutable Engine m_engine;
};

} // namespace

TEST(PartRenderer, everyCatalogueKindDrawsInsideItsRectangle)
{
    RenderSettings fonts;
    std::vector<int32_t> kinds = catalogueKinds();
    kinds.push_back(0x4321); // a single-glyph symbol part
    const Box rect{40, 40, 300, 140}; // wide enough for the flat brackets (2h < w)
    for (int32_t kind : kinds) {
        SCOPED_TRACE(kind);
        ScorePart p = unselected(kind, rect);
        if (p.text.isEmpty())
            p.text = QStringLiteral("A"); // 956, 957: show their frame and text
        const QImage image = draw(p);
        const int inside = ink(image, rect.toQRect().adjusted(-2, -2, 2, 2));
        if (kind == 178)
            EXPECT_EQ(ink(image, image.rect()), 0);
        else
            EXPECT_GT(inside, 0);
    }
}

TEST(PartRenderer, bracesFollowTheirControlPoints)
{
    RenderSettings fonts;
    // l, t, r, b = 100, 50, 140, 251: h = 201, so the middle is t + 100.
    const double l = 100, t = 50, r = 140, b = 251, h = 201, c = 150, pw = 1.5;
    struct Case {
        int32_t kind;
        std::vector<QPointF> points; // start, then three points per curve
    };
    const Case cases[] = {
        {1358,
         {{l, c},
          {r + pw, t + 0.375 * h},
          {l, t + 0.125 * h},
          {r, t},
          {l - pw, t + 0.125 * h},
          {r, t + 0.375 * h},
          {l, c},
          {r, b - 0.375 * h},
          {l - pw, b - 0.125 * h},
          {r, b},
          {l, b - 0.125 * h},
          {r + pw, b - 0.375 * h},
          {l, c}}},
        {1359,
         {{r, c},
          {l - pw, t + 0.375 * h},
          {r, t + 0.125 * h},
          {l, t},
          {r + pw, t + 0.125 * h},
          {l, t + 0.375 * h},
          {r, c},
          {l - pw, b - 0.375 * h},
          {r, b - 0.125 * h},
          {l, b},
          {r + pw, b - 0.125 * h},
          {l, b - 0.375 * h},
          {r, c}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.kind);
        ScorePart part = unselected(k.kind, {100, 50, 140, 251});
        part.lineWidth = 3;
        PathRecorder device;
        QPainter painter(&device);
        PartRenderer(PartDrawContext{}).drawContent(painter, part);
        painter.end();
        ASSERT_EQ(device.paths().size(), 1u);
        const QPainterPath &path = device.paths().front();
        EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
        ASSERT_EQ(path.elementCount(), static_cast<int>(k.points.size()));
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            EXPECT_EQ(QPointF(e.x, e.y), k.points[static_cast<size_t>(i)]) << "point " << i;
            EXPECT_EQ(e.type, i == 0       ? QPainterPath::MoveToElement
                              : i % 3 == 1 ? QPainterPath::CurveToElement
                                           : QPainterPath::CurveToDataElement)
                << "point " << i;
        }
    }
}

TEST(PartRenderer, flatBracketsNeedTwiceTheirHeightInWidth)
{
    RenderSettings fonts;
    struct Case {
        int32_t kind;
        int width;
        bool drawn;
    };
    const Case cases[] = {{36741, 100, false}, {36741, 101, true}, {36740, 100, false},
                          {36740, 101, true},  {36742, 60, true},  {36743, 60, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind * 1000 + c.width);
        const Box rect{50, 50, 50 + c.width, 100};
        const QImage image = draw(unselected(c.kind, rect));
        EXPECT_EQ(ink(image, image.rect()) > 0, c.drawn);
    }
}

TEST(PartRenderer, partsWithoutALayerBitOrOutsideTheClipAreNotDrawn)
{
    RenderSettings fonts;
    PartList parts;
    ScorePart neither = unselected(1026, {10, 10, 110, 20});
    neither.style &= ~(PartStyle::FrontLayer | PartStyle::BackLayer);
    parts.add(neither);
    ScorePart back = unselected(1026, {10, 50, 110, 60});
    back.style = (back.style & ~PartStyle::FrontLayer) | PartStyle::BackLayer;
    parts.add(back);
    parts.add(unselected(1026, {10, 90, 110, 100}));
    parts.clearSelection();

    PartDrawContext context;
    context.clip = {0, 0, 400, 80}; // the front part at y 90 lies outside
    for (uint32_t mask : {PartStyle::FrontLayer, PartStyle::BackLayer}) {
        QImage image = blank();
        QPainter painter(&image);
        PartRenderer(context).drawList(painter, parts, mask);
        painter.end();
        EXPECT_EQ(ink(image, {0, 0, 400, 40}), 0);
        EXPECT_EQ(ink(image, {0, 40, 400, 40}) > 0, mask == PartStyle::BackLayer);
        EXPECT_EQ(ink(image, {0, 80, 400, 40}), 0);
    }
}

TEST(PartRenderer, pageNumberPlaceholders)
{
    struct Case {
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("第 p% 页"), QStringLiteral("第 7 页")},
        {QStringLiteral("%p/%p"), QStringLiteral("7/7")},
        {QStringLiteral("%p and p%"), QStringLiteral("7 and p%")}, // only "%p" when present
        {QStringLiteral("p"), QStringLiteral("p")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PartRenderer::replacePageNumber(c.text, 7), c.shown);
    EXPECT_EQ(PartRenderer::pageNumberAt(20, 1188), 1);
    EXPECT_EQ(PartRenderer::pageNumberAt(1208, 1188), 2);
    EXPECT_EQ(PartRenderer::pageNumberAt(500, 0), 1);
}

TEST(PartRenderer, pageTemplateRepeatsOnLaterPagesWithTheirNumbers)
{
    RenderSettings fonts;
    // Five pages 100 units high stacked from y = 20.
    PartDrawContext context;
    context.pageHeight = 100;
    context.totalHeight = 20 + 5 * 100;
    const Box onPage3{40, 230, 140, 280}; // t = 230: page 230 / 100 + 1 = 3
    ScorePart part = unselected(958, onPage3);
    part.text = QStringLiteral("p%");
    part.style |= PartStyle::PageTemplate;
    const QImage image = draw(part, context, blank(200, 560));

    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        const QRect pageArea(0, 20 + (page - 1) * 100, 200, 100);
        if (page < 3) {
            EXPECT_EQ(ink(image, pageArea), 0);
            continue;
        }
        // The copy on this page looks like a plain part showing its number.
        ScorePart expected = unselected(958, onPage3);
        expected.rect.top += (page - 3) * 100;
        expected.rect.bottom += (page - 3) * 100;
        expected.text = QString::number(page);
        const QImage reference = draw(expected, context, blank(200, 560));
        EXPECT_GT(ink(image, pageArea), 0);
        EXPECT_EQ(image.copy(pageArea), reference.copy(pageArea));
    }
    EXPECT_EQ(part.rect, onPage3); // the part itself is unchanged
}

TEST(PartRenderer, verticalTextStacksCharactersInEqualBands)
{
    RenderSettings fonts;
    ScorePart p = unselected(958, {100, 100, 140, 200});
    p.text = QStringLiteral("IIII");
    p.font.height = -16;
    p.style |= PartStyle::Vertical;
    const QImage image = draw(p);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QRect band(100, 100 + 25 * i, 40, 25);
        const QRect bounds = inkBounds(image, band.adjusted(0, -4, 0, 4));
        ASSERT_FALSE(bounds.isEmpty());
        EXPECT_NEAR(bounds.center().y(), band.center().y(), 3);
        EXPECT_NEAR(bounds.center().x(), band.center().x(), 3);
    }
    p.text.clear();
    EXPECT_EQ(ink(draw(p), QRect(0, 0, 400, 300)), 0);
}

TEST(PartRenderer, distributedSingleCharacterSitsAtTheLeftEdgeVerticallyCentred)
{
    RenderSettings fonts;
    ScorePart p = unselected(958, {100, 100, 300, 200});
    p.text = QStringLiteral("H");
    p.style |= PartStyle::Distributed;
    const QRect bounds = inkBounds(draw(p), QRect(0, 0, 400, 300));
    ASSERT_FALSE(bounds.isEmpty());
    EXPECT_LE(bounds.left(), 104);
    EXPECT_NEAR(bounds.center().y(), 150, 4);

    p.style &= ~PartStyle::Distributed; // plain text is centred instead
    const QRect centred = inkBounds(draw(p), QRect(0, 0, 400, 300));
    EXPECT_NEAR(centred.center().x(), 200, 3);
}

TEST(PartRenderer, fractionWithoutSlashShowsEverythingInTheLowerHalf)
{
    RenderSettings fonts;
    ScorePart p = unselected(961, {100, 50, 200, 250});
    p.text = QStringLiteral("6");
    p.lineWidth = 0;
    const QImage image = draw(p);
    EXPECT_EQ(ink(image, {100, 50, 100, 95}), 0);
    EXPECT_GT(ink(image, {100, 155, 100, 95}), 0);
    p.text = QStringLiteral("6/8");
    EXPECT_GT(ink(draw(p), QRect(100, 50, 100, 95)), 0);
}

TEST(PartRenderer, picturesAreDecodedFromTheStoreOrShowThePlaceholder)
{
    RenderSettings fonts;
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");

    PictureStore store;
    const int32_t key = store.addBytes(png);
    const int32_t broken = store.addBytes("not an image at all");
    PartDrawContext context;
    context.pictures = &store;

    ScorePart p = unselected(959, {100, 100, 300, 200});
    p.setPictureKey(key);
    QImage image = draw(p, context);
    EXPECT_EQ(image.pixel(200, 150), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(102, 102), qRgb(255, 0, 0)); // stretched to the rectangle

    for (int32_t k : {0, broken, 77}) {
        SCOPED_TRACE(k);
        p.setPictureKey(k);
        image = draw(p, context);
        const QRect bounds = inkBounds(image, image.rect());
        ASSERT_FALSE(bounds.isEmpty());
        EXPECT_NE(image.pixel(200, 150), qRgb(255, 0, 0));
        EXPECT_LE(bounds.left(), 104); // left-aligned text
    }
}

TEST(PartRenderer, selectionFrameAppearsOnScreenOnly)
{
    RenderSettings fonts;
    ScorePart p = partAt(178, {100, 100, 200, 160}); // selected, draws no content
    for (DeviceKind device : {DeviceKind::Screen, DeviceKind::Printer, DeviceKind::Export}) {
        PartDrawContext context;
        context.device = device;
        const QImage image = draw(p, context);
        EXPECT_EQ(ink(image, image.rect()) > 0, device == DeviceKind::Screen);
        if (device == DeviceKind::Screen) {
            // Handles sit outside the corners, filled with the handle colour.
            EXPECT_EQ(image.pixel(97, 97), qRgb(20, 20, 150));
            EXPECT_EQ(ink(image, {101, 101, 98, 58}), 0);
        }
    }
}

// Writes a sheet of every kind to the file named by MELONTA_PARTS_CATALOGUE
// (used to refresh docs/parts-catalogue.png); a no-op otherwise.
TEST(PartRenderer, catalogueSheet)
{
    const QByteArray out = qgetenv("MELONTA_PARTS_CATALOGUE");
    if (out.isEmpty())
        GTEST_SKIP() << "MELONTA_PARTS_CATALOGUE not set";
    ScopedPartSettings settings;
    const QString bin = qEnvironmentVariable("MELONTA_DATA_DIR", QStringLiteral(MELONTA_GENERATED_DATA_DIR));
    const bool notation = QFontDatabase::addApplicationFont(bin + QStringLiteral("/Melonta.ttf")) >= 0;
    settings.m_note.height = -32;
    settings.m_note.setFaceName(notation ? QStringLiteral("Melonta") : QStringLiteral("DejaVu Sans"));
    settings.m_text.height = -22;
    settings.m_text.setFaceName(QStringLiteral("Noto Sans CJK SC"));

    const std::vector<int32_t> &kinds = catalogueKinds();
    const int columns = 6;
    const int cellW = 200;
    const int cellH = 150;
    const int rows = (static_cast<int>(kinds.size()) + columns - 1) / columns;
    QImage sheet(columns * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    const PartRenderer renderer{PartDrawContext{}};
    QFont label(QStringLiteral("DejaVu Sans"));
    label.setPixelSize(13);
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int x = static_cast<int>(i % columns) * cellW;
        const int y = static_cast<int>(i / columns) * cellH;
        ScorePart p = unselected(kinds[i], {x + 20, y + 30, x + cellW - 20, y + cellH - 20});
        if (kinds[i] == 956 || kinds[i] == 957)
            p.text = QStringLiteral("f");
        if (kinds[i] == 1358 || kinds[i] == 1359 || kinds[i] == 1348 || kinds[i] == 1353 || kinds[i] == 1370
            || kinds[i] == 1386)
            p.rect.right = p.rect.left + 40;
        if (kinds[i] == 36740 || kinds[i] == 36741)
            p.rect.top = p.rect.bottom - 60; // drawn only when twice the height fits
        renderer.drawContent(painter, p);
        painter.setFont(label);
        painter.setPen(QColor(120, 120, 120));
        painter.drawText(QPointF(x + 6, y + 16), QString::number(kinds[i]));
        painter.setPen(QColor(225, 225, 225));
        painter.drawRect(QRectF(p.rect.left, p.rect.top, p.rect.width(), p.rect.height()));
    }
    painter.end();
    ASSERT_TRUE(sheet.save(QString::fromLocal8Bit(out)));
}

TEST(PartRenderer, damagedFieldsDrawWithoutHangingOrCrashing)
{
    RenderSettings fonts;
    struct Case {
        Box rect;
        int32_t lineWidth;
        int32_t fontHeight;
    };
    const Case cases[] = {
        {{300, 200, 100, 100}, 2, -20}, // inverted rectangle
        {{100, 100, 100, 100}, 2, -20}, // empty rectangle
        {{100, 100, 300, 200}, INT32_MAX, -20}, // absurd pen
        {{100, 100, 300, 200}, -50, -20}, // negative pen
        {{100, 100, 300, 200}, 2, INT32_MIN}, // absurd font
        {{100, 100, 300, 200}, 2, 1}, // glyph fillers with tiny steps
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 2, -20},
        {{-1000000, 100, 1000000, 5000000}, 8, -20},
    };
    for (const Case &c : cases) {
        for (int32_t kind : catalogueKinds()) {
            ScorePart p = unselected(kind, c.rect);
            p.lineWidth = c.lineWidth;
            p.font.height = c.fontHeight;
            p.style |= PartStyle::PageTemplate;
            PartDrawContext context;
            context.pageHeight = 7;
            context.totalHeight = 400;
            context.clip = {0, 0, 400, 300}; // the image, as a view passes its visible area
            draw(p, context);
        }
    }
    SUCCEED();
}

TEST(PartRenderer, exportedNotationOutlinesSitWhereScreenTextDoes)
{
    RenderSettings fonts;
    struct Case {
        int32_t kind;
        QString text;
        uint32_t extraStyle;
    };
    const Case cases[] = {
        {0x4321, QStringLiteral("1"), 0}, // centred
        {958, QStringLiteral("12"), PartStyle::Distributed}, // placed by its top-left corner
        {946, QStringLiteral("35"), 0}, // top- and bottom-centred
        {927, QStringLiteral("2."), 0}, // right-aligned at the top
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        ScorePart p = unselected(c.kind, {100, 100, 260, 220});
        p.text = c.text;
        p.style |= c.extraStyle;
        p.lineWidth = 0;
        p.font.height = -30;
        p.font.setFaceName(QStringLiteral("Melonta"));
        PartDrawContext screen;
        PartDrawContext exported;
        exported.device = DeviceKind::Export;
        const QRect a = inkBounds(draw(p, screen), QRect(0, 0, 400, 300));
        const QRect b = inkBounds(draw(p, exported), QRect(0, 0, 400, 300));
        ASSERT_FALSE(a.isEmpty());
        EXPECT_NEAR(a.left(), b.left(), 2);
        EXPECT_NEAR(a.top(), b.top(), 2);
        EXPECT_NEAR(a.right(), b.right(), 2);
        EXPECT_NEAR(a.bottom(), b.bottom(), 2);
    }
}
