// Draws a chart of every glyph of the notation font "Melonta" with its code,
// in the order of the glyph table, for docs/glyphs.png.
//
// Usage: glyph_chart BIN_DIR GLYPH_TABLE OUTPUT.png

#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {

struct Entry {
    char32_t code;
    QString name;
};

std::vector<Entry> readTable(const QString &path, QString *error)
{
    std::vector<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return entries;
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cols = line.split(u'\t');
        bool ok = false;
        const uint code = cols.value(0).toUInt(&ok, 16);
        if (ok && cols.size() >= 2)
            entries.push_back({char32_t(code), cols[1]});
    }
    return entries;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: glyph_chart BIN_DIR GLYPH_TABLE OUTPUT.png\n");
        return 2;
    }
    const QString binDir = QString::fromLocal8Bit(argv[1]);
    QString error;
    const std::vector<Entry> entries = readTable(QString::fromLocal8Bit(argv[2]), &error);
    if (entries.empty()) {
        std::fprintf(stderr, "glyph_chart: %s\n", qPrintable(error.isEmpty() ? QStringLiteral("empty table") : error));
        return 1;
    }
    QRawFont font(binDir + QStringLiteral("/Melonta.ttf"), 40);
    if (!font.isValid()) {
        std::fprintf(stderr, "glyph_chart: cannot load %s/Melonta.ttf\n", qPrintable(binDir));
        return 1;
    }

    const int columns = 24, cellW = 64, cellH = 92;
    const int rows = int((entries.size() + columns - 1) / columns);
    QImage image(columns * cellW + 1, rows * cellH + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont label(QStringLiteral("DejaVu Sans Mono"));
    label.setPixelSize(11);
    painter.setFont(label);
    const qreal baseline = 8 + font.ascent();
    for (size_t i = 0; i < entries.size(); ++i) {
        const int x = int(i % columns) * cellW, y = int(i / columns) * cellH;
        painter.setPen(QColor(200, 200, 200));
        painter.drawRect(x, y, cellW, cellH);
        const char32_t code = entries[i].code;
        const QVector<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&code, 1));
        const QVector<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes(glyphs);
        // Centre the advance box; zero-advance marks are drawn over an
        // imagined note to their left, so shift them right by half a note.
        qreal width = advances.isEmpty() ? 0 : advances[0].x();
        qreal left = x + (cellW - width) / 2;
        if (width == 0)
            left = x + cellW / 2 + font.averageCharWidth() * 0.6;
        run.setPositions({QPointF(0, 0)});
        painter.setPen(Qt::black);
        painter.drawGlyphRun(QPointF(left, y + baseline), run);
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(QRect(x, y + cellH - 16, cellW, 14), Qt::AlignCenter,
                         QStringLiteral("%1").arg(uint(code), 4, 16, QChar(u'0')).toUpper());
    }
    painter.end();
    if (!image.convertToFormat(QImage::Format_Grayscale8).save(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "glyph_chart: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
