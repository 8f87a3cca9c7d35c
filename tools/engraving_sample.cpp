// Draws docs/engraving.png: one phrase typed through the shipped keyboard map
// and set at a large size in each of the three notation fonts, with the
// common line box drawn as two faint rules. The phrase holds every case the
// engraving rules of docs/glyphs.md are about: octave dots above and below
// plain and beamed notes, bar lines typed between notes without spaces, a
// sharp inside an eighth group, a dotted note, a parenthesised note and
// dashes.
//
// Usage: engraving_sample DATA_DIR OUTPUT.png
// DATA_DIR holds the generated fonts and melonta.db.

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <sqlite3.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int kModeBytes = 508; // 127 entries of 4 bytes per duration mode

// The stored keyboard map ("\keyboard\key1.ipt" of melonta.db), or an empty
// array when the database cannot be read.
QByteArray readKeyboardMap(const QString &databasePath)
{
    QByteArray map;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(databasePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return map;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select data from tb_hexfile where strFileName = '\\keyboard\\key1.ipt'", -1, &stmt,
                           nullptr)
        == SQLITE_OK) {
        if (sqlite3_step(stmt) == SQLITE_ROW)
            map = QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return map;
}

char16_t glyphFor(const QByteArray &map, int mode, char key)
{
    const int offset = mode * kModeBytes + (key - 32) * 4;
    if (key < 32 || offset + 2 > map.size())
        return 0;
    const auto *p = reinterpret_cast<const uint8_t *>(map.constData() + offset);
    return char16_t(p[0] | p[1] << 8);
}

QFont notationFont(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: engraving_sample DATA_DIR OUTPUT.png\n");
        return 2;
    }
    const QDir data(QString::fromLocal8Bit(argv[1]));
    const QString output = QString::fromLocal8Bit(argv[2]);

    const QByteArray map = readKeyboardMap(data.filePath(QStringLiteral("melonta.db")));
    if (map.size() < 5 * kModeBytes) {
        std::fprintf(stderr, "engraving_sample: no keyboard map in %s\n", qPrintable(data.filePath("melonta.db")));
        return 1;
    }
    const QStringList families{QStringLiteral("Melonta"), QStringLiteral("Melonta1"), QStringLiteral("Melonta2")};
    for (const QString &family : families) {
        if (QFontDatabase::addApplicationFont(data.filePath(family + QStringLiteral(".ttf"))) < 0) {
            std::fprintf(stderr, "engraving_sample: cannot load %s.ttf\n", qPrintable(family));
            return 1;
        }
    }

    // The keys as typed, each piece in its duration mode (0 quarter, 1 eighth).
    const std::vector<std::pair<int, const char *>> typed{
        {0, "q "}, {1, "76 5#4 56/"}, {0, "5 "}, {1, "ag wq "}, {0, "(6)/5. "}, {1, "6 "}, {0, "g -/1 - - -|"}};
    QString phrase;
    for (const auto &[mode, keys] : typed) {
        for (const char *k = keys; *k; ++k) {
            const char16_t code = glyphFor(map, mode, *k);
            if (code == 0) {
                std::fprintf(stderr, "engraving_sample: key '%c' gives no glyph in mode %d\n", *k, mode);
                return 1;
            }
            phrase += QChar(code);
        }
    }

    const QString typedCaption = QStringLiteral(
        "Melonta, typed q 76 5#4 56/5 ag wq (6)/5. 6 g -/1 - - -| (76 5#4 56, ag wq and the second 6 in eighth mode)");
    constexpr int kPixelSize = 120;
    constexpr int kMargin = 40;
    QFont captionFont(QStringLiteral("DejaVu Sans"));
    captionFont.setPixelSize(22);
    const QFontMetricsF captionMetrics(captionFont);

    qreal width = 0;
    for (const QString &family : families)
        width = std::max(width, QFontMetricsF(notationFont(family, kPixelSize)).horizontalAdvance(phrase));
    const qreal lineHeight = QFontMetricsF(notationFont(families.first(), kPixelSize)).height();
    const qreal blockHeight = captionMetrics.height() + 8 + lineHeight + 24;
    QImage image(int(width) + 2 * kMargin, int(kMargin + families.size() * blockHeight + kMargin / 2),
                 QImage::Format_Grayscale8);
    image.fill(255);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    qreal y = kMargin;
    for (const QString &family : families) {
        const QFont font = notationFont(family, kPixelSize);
        const QFontMetricsF metrics(font);
        p.setFont(captionFont);
        p.setPen(QColor(90, 90, 90));
        p.drawText(QPointF(kMargin, y + captionMetrics.ascent()), family == families.first() ? typedCaption : family);
        y += captionMetrics.height() + 8;
        // The line box every glyph stays inside.
        p.setPen(QPen(QColor(200, 200, 200), 1));
        p.drawLine(QPointF(kMargin, y), QPointF(kMargin + width, y));
        p.drawLine(QPointF(kMargin, y + metrics.height()), QPointF(kMargin + width, y + metrics.height()));
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(kMargin, y + metrics.ascent()), phrase);
        y += lineHeight + 24;
    }
    p.end();
    if (!image.save(output)) {
        std::fprintf(stderr, "engraving_sample: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
