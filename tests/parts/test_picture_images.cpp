// Pictures chosen for a part: a file the decoder cannot read is refused
// with a message naming it and leaves the store as it was; a huge picture
// is stored byte for byte but drawn from one decoded, size-limited copy.
#include "parts/PartRenderer.h"
#include "parts/PictureStore.h"
#include "parts/ScorePart.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

class PictureFileTest : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PictureFileTest, aFileThatIsNotAPictureIsRefusedByName)
{
    PictureStore store;
    const int32_t kept = store.addBytes("an earlier entry");
    const QByteArray png = encoded(filled(8, 8, Qt::blue), "PNG");
    struct Case {
        QString name;
        QByteArray bytes;
    };
    const Case refused[] = {
        {QStringLiteral("notes.jpg"), QByteArray("this is text, not a picture")},
        {QStringLiteral("cut.png"), png.left(png.size() / 2)}, // truncated
        {QStringLiteral("empty.bmp"), QByteArray()},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name.toStdString());
        const PictureStore::FileOutcome outcome = store.addPictureFile(write(c.name, c.bytes));
        EXPECT_EQ(outcome.key, 0);
        EXPECT_TRUE(outcome.message.contains(c.name)) << outcome.message.toStdString();
    }
    const PictureStore::FileOutcome missing = store.addPictureFile(dir.filePath(QStringLiteral("gone.png")));
    EXPECT_EQ(missing.key, 0);
    EXPECT_TRUE(missing.message.contains(QStringLiteral("gone.png")));
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.maxKey(), kept);

    const PictureStore::FileOutcome taken = store.addPictureFile(write(QStringLiteral("ok.png"), png));
    EXPECT_EQ(taken.key, kept + 1);
    EXPECT_TRUE(taken.message.isEmpty());
    EXPECT_EQ(*store.bytes(taken.key), png);
}

TEST_F(PictureFileTest, aHugePictureIsStoredAsGivenAndDrawnFromOneScaledCopy)
{
    // 8000 x 5000 pixels: larger than the decoder's default allocation
    // limit at full size.
    const QByteArray png = encoded(filled(8000, 5000, Qt::red), "PNG");
    PictureStore store;
    const PictureStore::FileOutcome outcome = store.addPictureFile(write(QStringLiteral("huge.png"), png));
    ASSERT_NE(outcome.key, 0) << outcome.message.toStdString();
    EXPECT_EQ(*store.bytes(outcome.key), png);

    const QImage first = store.drawingImage(outcome.key);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.width(), PictureStore::kMaxDrawingSide);
    EXPECT_EQ(first.height(), PictureStore::kMaxDrawingSide * 5 / 8);
    EXPECT_EQ(store.drawingImage(outcome.key).cacheKey(), first.cacheKey()); // not decoded again

    ScorePart part = ScorePart::create(959);
    part.style = PartStyle::FrontLayer;
    part.rect = {10, 10, 90, 60};
    part.setPictureKey(outcome.key);
    PartDrawContext context;
    context.pictures = &store;
    QImage page = filled(100, 100, Qt::white);
    QPainter painter(&page);
    PartRenderer(context).draw(painter, part);
    painter.end();
    EXPECT_EQ(page.pixel(50, 35), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(95, 95), qRgb(255, 255, 255));
}

TEST_F(PictureFileTest, loadingEntriesForgetsTheDrawingCopies)
{
    PictureStore store;
    const int32_t key = store.addBytes(encoded(filled(4, 4, Qt::red), "PNG"));
    EXPECT_EQ(store.drawingImage(key).pixel(0, 0), qRgb(255, 0, 0));
    store.clear();
    EXPECT_TRUE(store.drawingImage(key).isNull());
    const int32_t again = store.addBytes(encoded(filled(4, 4, Qt::green), "PNG"));
    ASSERT_EQ(again, key); // the same key now holds other bytes
    EXPECT_EQ(store.drawingImage(again).pixel(0, 0), qRgb(0, 255, 0));
}
