/*
 * Sends score pages to paged devices, PDF files and SVG. paintPages and paintSheets drive any
 * QPagedPaintDevice. For each sheet they map document units to device dots and hand one page to
 * PagePainter, sharing one TextRenderer. writePdf and writeSvg go through QSaveFile, so the target
 * is replaced only when drawing, writing and commit all succeed. svgOfRegion draws any region into
 * an in-memory SVG. Failures return false and, when an error pointer is given, set a message
 * naming the path.
 */
#include "output/PagedOutput.h"

#include "document/TextRenderer.h"
#include "output/DocumentImage.h"
#include "output/PageGeometry.h"
#include "output/PagePainter.h"

#include <QBuffer>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cmath>

namespace melonta {

namespace {

// Document units per inch: 0.25 mm each.
constexpr double kUnitsPerInch = 101.6;
// SVG resolution: 254 dots per inch make 2.5 user units per document unit
// (10 per millimetre), an integer resolution as the generator needs.
constexpr int kSvgResolution = 254;
// 254 / 101.6 = 2.5 SVG user units per document unit.
constexpr double kSvgScale = kSvgResolution / kUnitsPerInch;

// commit moves the finished temporary file onto the path. On failure the file's error text goes
// into the message.
bool commit(QSaveFile &file, const QString &path, QString *error)
{
    if (file.commit())
        return true;
    if (error)
        *error = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
    return false;
}

} // namespace

// Clamps the range as PagePainter does, then lists the consecutive page numbers for paintSheets.
bool paintPages(QPagedPaintDevice &device, const PageSource &source, int firstPage, int lastPage, DeviceKind kind)
{
    const int pages = std::max(source.pageCount, 1);
    firstPage = std::clamp(firstPage, 1, pages);
    lastPage = std::clamp(lastPage, firstPage, pages);
    QList<int> sheets;
    for (int page = firstPage; page <= lastPage; ++page)
        sheets << page;
    return paintSheets(device, source, sheets, kind);
}

// Sheets may repeat or come in any order, and each is clamped to 1..pageCount: {2, 2, 9} with 3
// pages gives 2, 2, 3.
bool paintSheets(QPagedPaintDevice &device, const PageSource &source, const QList<int> &sheets, DeviceKind kind)
{
    const int pages = std::max(source.pageCount, 1);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // At 1200 dots per inch a document unit is 1200 / 101.6, about 11.81 dots.
    const double sx = device.logicalDpiX() / kUnitsPerInch;
    const double sy = device.logicalDpiY() / kUnitsPerInch;
    const PagePainter pagePainter(source);
    PagePaintOptions options;
    options.device = kind;
    TextRenderer renderer; // keeps fonts from page to page
    options.textRenderer = &renderer;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const int page = std::clamp(sheets[i], 1, pages);
        // The first sheet uses the page begin() opened; each later sheet needs newPage first. On
        // failure the painter is ended before returning.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        const Box box = PageGeometry::pageBox(source.pageWidth, source.pageHeight, page);
        painter.save();
        // Scale, then translate in document units, so the page's top-left corner lands at the
        // device origin.
        painter.scale(sx, sy);
        painter.translate(-box.left, -box.top);
        pagePainter.paint(painter, page, page, options);
        painter.restore();
    }
    return painter.end();
}

bool writePdf(const PageSource &source, const QPageLayout &layout, const QString &path, const QString &title,
              QString *error)
{
    QSaveFile file(path);
    // With the fallback off, a temporary file that cannot be made is an error rather than a direct
    // write over the target.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    {
        // The writer lives in its own block, so it is destroyed before the file is committed.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Melonta"));
        writer.setTitle(title);
        writer.setResolution(1200);
        QPageLayout sheet = layout;
        // Zero minimum and actual margins make the device origin the paper corner, matching the
        // page mapping in paintSheets.
        sheet.setMinimumMargins(QMarginsF());
        sheet.setMargins(QMarginsF());
        writer.setPageLayout(sheet);
        if (!paintPages(writer, source, 1, std::max(source.pageCount, 1), DeviceKind::Export)) {
            file.cancelWriting();
            if (error)
                *error = QStringLiteral("cannot draw the pages of \"%1\"").arg(path);
            return false;
        }
    }
    return commit(file, path, error);
}

// Includes the 20-unit border on every side: 840-unit pages give 880 wide, and two 1188-unit pages
// give 2416 tall.
Box wholeScoreRegion(const PageSource &source)
{
    return Box{0, 0, PageGeometry::clampUnits(int64_t(source.pageWidth) + 2 * PageGeometry::kPageOrigin),
               PageGeometry::clampUnits(int64_t(source.pageHeight) * std::max(source.pageCount, 1)
                                        + 2 * PageGeometry::kPageOrigin)};
}

QByteArray svgOfRegion(const PageSource &source, const Box &region, const QString &title)
{
    // An empty region yields no bytes, which writeSvg reports as a drawing failure.
    if (region.isEmpty())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setResolution(kSvgResolution);
    // The size in user units, at 2.5 per unit: 880 units become 2200. The pixel size is rounded up
    // to whole numbers.
    const QSizeF size(region.width() * kSvgScale, region.height() * kSvgScale);
    generator.setSize(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
    generator.setViewBox(QRectF(QPointF(0, 0), size));
    generator.setTitle(title);
    generator.setDescription(QStringLiteral("Melonta score"));
    QPainter painter;
    if (!painter.begin(&generator))
        return {};
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(kSvgScale, kSvgScale);
    painter.translate(-region.left, -region.top);
    PagePaintOptions options;
    options.device = DeviceKind::Export;
    // Metafile leaves out the page separators. With Export, the clip is cut to the page range.
    options.metafile = true;
    options.clip = &region;
    PagePainter(source).paintAll(painter, options);
    painter.end();
    return bytes;
}

bool writeSvg(const PageSource &source, const QString &path, const QString &title, QString *error)
{
    // The region is exactly the pages, without the 20-unit border that wholeScoreRegion adds.
    const Box all = PageGeometry::pagesBox(source.pageWidth, source.pageHeight, 1, std::max(source.pageCount, 1));
    const QByteArray svg = svgOfRegion(source, all, title);
    if (svg.isEmpty()) {
        if (error)
            *error = QStringLiteral("cannot draw the pages of \"%1\"").arg(path);
        return false;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // A short write counts as a failure, the same as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size()) {
        if (error)
            *error = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return commit(file, path, error);
}

} // namespace melonta
