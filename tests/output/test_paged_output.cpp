// Paged and vector output: the PDF has one true-size sheet per score page
// with ordinary text kept as text, and the clipboard's SVG is a drawing of
// paths that needs no notation font.
#include "output/PagedOutput.h"

#include "OutputFixtures.h"
#include "document/LogFont.h"
#include "output/PageGeometry.h"
#include "output/PagePainter.h"
#include "output/PageSetup.h"
#include "output/ScoreCopy.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

// Runs a poppler tool; a skip reason when it is not installed.
QString runTool(const QString &tool, const QStringList &args, QByteArray *out)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return tool + QStringLiteral(" is not installed (poppler-utils)");
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    *out = process.readAllStandardOutput();
    return {};
}

struct SvgSummary {
    bool wellFormed = false;
    int paths = 0;
    QStringList fontFamilies;
    QString width;
};

SvgSummary readSvg(const QByteArray &svg)
{
    SvgSummary summary;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("svg"))
            summary.width = reader.attributes().value(QLatin1String("width")).toString();
        if (reader.name() == QLatin1String("path"))
            ++summary.paths;
        if (reader.name() == QLatin1String("text"))
            summary.fontFamilies << reader.attributes().value(QLatin1String("font-family")).toString();
    }
    summary.wellFormed = !reader.hasError();
    return summary;
}

} // namespace

TEST(PagedOutput, thePdfOfAThreePageScoreHasThreeA4Pages)
{
    const auto doc = test::scoreOfPages(3);
    ASSERT_EQ(doc->pageCount(), 3);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("three.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(PageSource::of(*doc), PageSetup::fullPageLayoutOf(PageSetup::valuesOf(*doc)), pdf,
                         QStringLiteral("three"), &error))
        << error.toStdString();

    QByteArray info;
    if (const QString skip = runTool(QStringLiteral("pdfinfo"), {pdf}, &info); !skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    EXPECT_TRUE(info.contains("Pages:           3")) << info.constData();
    EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.constData();

    // Every sheet carries its page's rows: none is blank.
    QByteArray ignored;
    ASSERT_TRUE(runTool(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), pdf,
                         dir.filePath(QStringLiteral("p"))},
                        &ignored)
                    .isEmpty());
    for (int page = 1; page <= 3; ++page) {
        const QImage image(dir.filePath(QStringLiteral("p-%1.png").arg(page)));
        ASSERT_FALSE(image.isNull()) << page;
        bool inked = false;
        for (int y = 0; y < image.height() && !inked; ++y)
            for (int x = 0; x < image.width() && !inked; ++x)
                inked = qGray(image.pixel(x, y)) < 160;
        EXPECT_TRUE(inked) << "page " << page;
    }
}

TEST(PagedOutput, ordinaryTextStaysTextInThePdf)
{
    CMelontaDoc doc;
    LogFont font;
    font.setFaceName(QStringLiteral("DejaVu Sans"));
    font.height = -40;
    for (char c : QByteArray("Allegro"))
        if (c)
            doc.text().typeCode(uint32_t(c), &font, 0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("text.pdf"));
    QString error;
    ASSERT_TRUE(writePdf(PageSource::of(doc), PageSetup::fullPageLayoutOf(PageSetup::valuesOf(doc)), pdf,
                         QStringLiteral("text"), &error));
    QByteArray text;
    if (const QString skip = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text); !skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    EXPECT_TRUE(text.contains("Allegro")) << text.constData();
}

TEST(PagedOutput, aFailedPdfLeavesNoFile)
{
    const auto doc = test::scoreOfPages(1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("missing/x.pdf"));
    QString error;
    EXPECT_FALSE(
        writePdf(PageSource::of(*doc), PageSetup::fullPageLayoutOf(PageSetup::valuesOf(*doc)), pdf, QString(), &error));
    EXPECT_TRUE(error.contains(pdf)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST(PagedOutput, theCopiedSvgIsPathsWithoutTheNotationFont)
{
    const auto doc = test::scoreOfPages(2);
    ASSERT_TRUE(doc->text().cell(0).isNotation());
    const PageSource source = PageSource::of(*doc);
    const Box whole = wholeScoreRegion(source);
    EXPECT_EQ(whole, (Box{0, 0, 880, 2416}));

    const std::unique_ptr<QMimeData> data = ScoreCopy::mimeData(source, whole);
    ASSERT_TRUE(data);
    const SvgSummary svg = readSvg(data->data(QString::fromLatin1(ScoreCopy::kSvgMimeType)));
    EXPECT_TRUE(svg.wellFormed);
    // Three notation cells a row on two pages of rows: many outlines.
    EXPECT_GT(svg.paths, 50);
    EXPECT_TRUE(svg.fontFamilies.isEmpty()) << svg.fontFamilies.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(svg.width, QStringLiteral("220mm")); // true size: 880 units of 0.25 mm

    QImage png;
    ASSERT_TRUE(png.loadFromData(data->data(QString::fromLatin1(ScoreCopy::kPngMimeType)), "png"));
    EXPECT_EQ(png.size(), QSize(880, 2416));
}

TEST(PagedOutput, aRegionCopyHoldsOnlyWhatTheRectangleMeets)
{
    const auto doc = test::scoreOfPages(2);
    const PageSource source = PageSource::of(*doc);
    const auto pathsIn = [&](const Box &region) { return readSvg(svgOfRegion(source, region, QString())).paths; };
    const int whole = pathsIn(wholeScoreRegion(source));
    const int page1 = pathsIn(PageGeometry::pageBox(source.pageWidth, source.pageHeight, 1));
    const int page2 = pathsIn(PageGeometry::pageBox(source.pageWidth, source.pageHeight, 2));
    // Page 2 holds the last row only: its three notes.
    EXPECT_EQ(page2, 3);
    EXPECT_EQ(page1 + page2, whole);
    // An empty corner of the desk, and an empty rectangle.
    const SvgSummary desk = readSvg(svgOfRegion(source, Box{0, 0, 19, 19}, QString()));
    EXPECT_TRUE(desk.wellFormed);
    EXPECT_EQ(desk.paths, 0);
    EXPECT_TRUE(svgOfRegion(source, Box{10, 10, 10, 50}, QString()).isEmpty());
}
