// A score of a million cells still opens and scrolls: its record is read
// back into a document (the open path after decompression) and laid out,
// and a page in the middle and the last page are painted, with the notes
// landing on the painted page.
#include "document/ScoreText.h"
#include "output/PageGeometry.h"
#include "output/PagePainter.h"
#include "score/CMelontaDoc.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

constexpr int kCells = 1000000;

// Rows of 40 notes and a line end, up to a million cells.
QByteArray millionCellRecord()
{
    CMelontaDoc doc;
    ScoreText &text = doc.text();
    while (text.cellCount() < kCells) {
        for (int i = 0; i < 40; ++i)
            text.insertCode(0x9000u + static_cast<uint32_t>(i % 40), nullptr, 0);
        text.insertCode(GlyphCode::LineEnd, nullptr, 0);
    }
    text.relayout();
    return doc.recordBytes(ArchiveOwner::Document);
}

// Whether anything but white was painted in the image.
bool hasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < 200)
                return true;
    }
    return false;
}

TEST(MillionCells, opensLaysOutAndPaintsAnyPage)
{
    const QByteArray record = millionCellRecord();
    CMelontaDoc doc;
    ASSERT_TRUE(doc.loadRecord(record));
    ScoreText &text = doc.text();
    ASSERT_GE(text.cellCount(), kCells);
    text.relayout();
    const int pages = text.pageCount();
    ASSERT_GT(pages, 100);
    doc.setPageCount(pages);

    const PagePainter painter(PageSource::of(doc));
    for (int page : {pages / 2, pages}) {
        SCOPED_TRACE(page);
        // One page at a quarter of its size, mapped as the export maps it.
        const double zoom = 0.25;
        QImage image(int(doc.pageWidth() * zoom), int(doc.pageHeight() * zoom), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        const Box box = PageGeometry::pageBox(doc.pageWidth(), doc.pageHeight(), page);
        p.scale(zoom, zoom);
        p.translate(-box.left, -box.top);
        PagePaintOptions options;
        painter.paint(p, page, page, options);
        p.end();
        EXPECT_TRUE(hasInk(image)) << "the page's notes are drawn";
    }
}

} // namespace
