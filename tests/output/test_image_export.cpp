// Image export: the size of the all-pages image, every format written and
// read back, the extension's case and "jpg", and failures that leave no file
// and say why.
#include "output/ImageExport.h"

#include "OutputFixtures.h"
#include "output/DocumentImage.h"
#include "output/PagePainter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

// Gives each test a fresh temporary folder, and path() names a file inside it.
class ImageExportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(ImageExportTest, twoA4PagesGiveTheSizeOfTheZoom)
{
    // Pages stack vertically. Two 1188-pixel pages at zoom 1 give 840 x 2376, and zoom 1.5 gives
    // 1260 x 3564. The size documentImageSize predicts must match the file actually written.
    const auto doc = test::scoreOfPages(2);
    ASSERT_EQ(doc->pageCount(), 2);
    const PageSource source = PageSource::of(*doc);
    struct Case {
        double zoom;
        QSize size;
    };
    for (const Case c : {Case{1.0, QSize(840, 2376)}, Case{1.5, QSize(1260, 3564)}}) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(documentImageSize(source, c.zoom), c.size);
        QString error;
        const QString file = path(QStringLiteral("two-%1.png").arg(c.zoom));
        ASSERT_TRUE(ImageExport::exportDocument(source, c.zoom, file, &error)) << error.toStdString();
        EXPECT_EQ(QImageReader(file).size(), c.size);
    }
}

TEST_F(ImageExportTest, everyFormatIsReadBackWithItsSizeWhateverTheExtensionsCase)
{
    const auto doc = test::scoreOfPages(1);
    const PageSource source = PageSource::of(*doc);
    struct Case {
        const char *name;
        const char *readAs;
    };
    // Each extension, in any case, must pick its encoder, with jpg taken as jpeg and tif as tiff.
    // The reader's detected format must match the expected one.
    const Case cases[] = {
        {"a.png", "png"},   {"a.jpeg", "jpeg"}, {"a.jpg", "jpeg"}, {"b.JPG", "jpeg"}, {"a.bmp", "bmp"},
        {"a.tiff", "tiff"}, {"a.tif", "tiff"},  {"a.gif", "gif"},  {"B.PNG", "png"},  {"c.Gif", "gif"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        QString error;
        ASSERT_TRUE(ImageExport::exportDocument(source, 0.5, file, &error)) << error.toStdString();
        QImageReader reader(file);
        EXPECT_EQ(reader.format(), QByteArray(c.readAs));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(420, 594));
        // White paper with dark notation on it survives every encoder.
        EXPECT_GT(qGray(image.pixel(0, 0)), 240);
        // Scans until it finds one pixel darker than grey 100. That shows the notation was drawn
        // and not lost in encoding.
        bool dark = false;
        for (int y = 0; y < image.height() && !dark; ++y)
            for (int x = 0; x < image.width() && !dark; ++x)
                dark = qGray(image.pixel(x, y)) < 100;
        EXPECT_TRUE(dark);
    }
}

TEST_F(ImageExportTest, failuresSayWhyAndLeaveNothingBehind)
{
    const auto doc = test::scoreOfPages(1);
    const PageSource source = PageSource::of(*doc);
    // An empty regular file, used below as if it were a folder in a path, which must fail.
    QFile plain(path(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Case {
        QString file;
        const char *says;
    };
    const Case cases[] = {
        {path(QStringLiteral("missing/x.png")), "cannot write"},
        {path(QStringLiteral("plain.txt/x.png")), "cannot write"}, // a file where a folder should be
        {path(QStringLiteral("x.webm")), "names no image format"},
        {path(QStringLiteral("noextension")), "names no image format"},
    };
    // Every failure returns false, names both the reason and the path, and leaves no file at that
    // path.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QString error;
        EXPECT_FALSE(ImageExport::exportDocument(source, 1.0, c.file, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.file)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.file));
    }
    // Only plain.txt remains, so the failed exports left no temporary or partial files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"plain.txt"});
}

TEST_F(ImageExportTest, aReadOnlyFolderGivesAMessageAndKeepsItsFiles)
{
    const QString folder = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/score.png");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    // Leaves the folder readable and enterable but not writable, so the export cannot create files
    // in it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    QFile probe(folder + QStringLiteral("/probe"));
    // If the probe can still be written, this user ignores permissions. Write access is restored
    // so the temporary folder can be removed, then the test is skipped.
    if (probe.open(QIODevice::WriteOnly)) {
        probe.close();
        probe.remove();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user writes into read-only folders (root)";
    }
    const auto doc = test::scoreOfPages(1);
    QString error;
    EXPECT_FALSE(ImageExport::exportDocument(PageSource::of(*doc), 1.0, file, &error));
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    // Write access comes back before the checks, so the temporary folder can be cleaned up
    // whatever they find.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The existing score.png survives with its old bytes, so the failed export neither truncated
    // nor replaced it.
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"score.png"});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));
}

TEST_F(ImageExportTest, imagesBeyondTheLimitsAreRefusedBeforeDrawing)
{
    // A source with only a page count is enough, because the size is refused before anything is
    // drawn.
    PageSource huge; // no text: only the size matters
    huge.pageCount = 400;
    const QString png = path(QStringLiteral("huge.png"));
    QString error;
    // 400 A4 pages at zoom 4 would be 3360 x 1900800 pixels (about 25 GB).
    EXPECT_FALSE(ImageExport::exportDocument(huge, 4.0, png, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(png));

    // 60 pages at zoom 1: 71280 pixels high, fine as PNG memory-wise but
    // beyond what JPEG and GIF can hold.
    huge.pageCount = 60;
    // 71280 is beyond the 65535 pixels a side of a JPEG or GIF can have. These exports are refused
    // up front, though PNG would accept the same size.
    for (const char *name : {"tall.jpg", "tall.gif"}) {
        const QString file = path(QString::fromLatin1(name));
        EXPECT_FALSE(ImageExport::exportDocument(huge, 1.0, file, &error)) << name;
        EXPECT_TRUE(error.contains(QStringLiteral("a side in this format"))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

// A PNG of a page with only greys is written one byte a pixel; a single
// coloured pixel anywhere (the last one included) keeps the colours. Either
// way the file reads back with exactly the image's pixels.
TEST_F(ImageExportTest, pngIsGreyOnlyWhenEveryPixelIsGrey)
{
    struct Case {
        const char *name;
        QPoint at; // where a coloured pixel goes; (-1, -1) for none
        QRgb colour;
        bool grey;
    };
    // The background is a ramp of greys with value (x * 7 + y) mod 256, so every pixel has R = G =
    // B.
    const QSize size(37, 23);
    // The last two colours differ from grey by a single unit, so one channel off by one must
    // already keep colour. The first-pixel and last-pixel cases check that the scan covers both
    // ends.
    for (const Case c : {Case{"greys only", QPoint(-1, -1), 0, true},
                         Case{"red in the middle", QPoint(18, 11), qRgb(200, 10, 10), false},
                         Case{"blue in the last pixel", QPoint(36, 22), qRgb(40, 40, 41), false},
                         Case{"green in the first pixel", QPoint(0, 0), qRgb(7, 8, 7), false}}) {
        SCOPED_TRACE(c.name);
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7 + y) % 256, (x * 7 + y) % 256, (x * 7 + y) % 256));
        if (c.at.x() >= 0)
            image.setPixel(c.at, c.colour);
        const QString file = path(QString::fromLatin1(c.name) + QStringLiteral(".png"));
        QString error;
        ASSERT_TRUE(ImageExport::writeImage(image, file, "png", &error)) << error.toStdString();
        const QImage back(file);
        ASSERT_FALSE(back.isNull());
        // Grayscale8 on reading back shows the file was written with one byte a pixel.
        EXPECT_EQ(back.format() == QImage::Format_Grayscale8, c.grey);
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image);
    }
}

// Noise does not compress, so this grey image's data spans several PNG
// chunks; it must still read back pixel for pixel.
TEST_F(ImageExportTest, aGreyPngOfManyChunksReadsBackExactly)
{
    QImage image(700, 900, QImage::Format_RGB32);
    // A linear congruential step, with its top byte taken as the grey, gives noise that barely
    // compresses.
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int g = int(seed >> 24);
            image.setPixel(x, y, qRgb(g, g, g));
        }
    const QString file = path(QStringLiteral("noise.png"));
    QString error;
    ASSERT_TRUE(ImageExport::writeImage(image, file, "png", &error)) << error.toStdString();
    // 700 x 900 gives 630000 grey bytes. A file over 600 KiB shows they stayed nearly
    // uncompressed.
    EXPECT_GT(QFileInfo(file).size(), 600 * 1024);
    const QImage back(file);
    ASSERT_EQ(back.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image);
}

TEST(ImageExportNames, theProposedNameIsTheTitleUpToItsFirstDot)
{
    struct Case {
        const char16_t *title;
        const char16_t *name;
    };
    // Everything from the first dot on is dropped, so a.b.mlo gives a. A name that starts with a
    // dot is kept whole, and an empty title stays empty.
    for (const Case c : {Case{u"乐曲.mlo", u"乐曲"}, Case{u"乐曲", u"乐曲"}, Case{u"a.b.mlo", u"a"},
                         Case{u".hidden", u".hidden"}, Case{u"", u""}}) {
        SCOPED_TRACE(QString::fromUtf16(c.title).toStdString());
        EXPECT_EQ(ImageExport::proposedName(QString::fromUtf16(c.title)), QString::fromUtf16(c.name));
    }
}
