// Draws a plain staff-notation sketch of the first part of a MusicXML file:
// treble clef, key and time signature, note heads with stems and flags,
// dots, accidentals, rests, ties, bar lines, repeats and the first lyrics
// line. It is no engraver; it exists so the manual can show a song exported
// by Melonta next to its jianpu without a staff-notation program at hand.
//
// Usage: staff_sketch IN.musicxml OUT.png [WIDTH]

#include "exchange/ExchangeScore.h"
#include "exchange/MusicXmlExport.h"
#include "exchange/MusicXmlImport.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cstdio>
#include <map>

using namespace melonta::exchange;

namespace {

constexpr double kGap = 12; // between staff lines
constexpr double kStaffTop = 70; // of the first system
constexpr double kSystemHeight = 150;

// Staff position of a pitch: 0 is the bottom line (E4), each step a half gap.
int positionOf(const StaffPitch &p) { return p.octave * 7 + p.step - (4 * 7 + 2); }

struct Sketch {
    QPainter &painter;
    double width;
    double x = 0;
    double staffTop = kStaffTop;

    double yOf(int position) const { return staffTop + 4 * kGap - position * kGap / 2; }

    void staff(double from, double to)
    {
        painter.setPen(QPen(Qt::black, 1));
        for (int i = 0; i < 5; ++i)
            painter.drawLine(QPointF(from, staffTop + i * kGap), QPointF(to, staffTop + i * kGap));
    }

    void text(double at, double y, const QString &s, int points, bool bold = false, Qt::Alignment align = Qt::AlignLeft)
    {
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSizeF(points);
        font.setBold(bold);
        painter.setFont(font);
        const double w = QFontMetricsF(font).horizontalAdvance(s);
        const double left = align == Qt::AlignHCenter ? at - w / 2 : align == Qt::AlignRight ? at - w : at;
        painter.drawText(QPointF(left, y), s);
    }

    void clefKeyTime(const Key &key, const std::optional<TimeSignature> &time, bool withTime)
    {
        QFont probe(QStringLiteral("DejaVu Serif"));
        if (QFontMetricsF(probe).inFontUcs4(0x1D11E))
            text(x, yOf(0) + 8, QStringLiteral("\U0001D11E"), 30);
        else
            text(x + 2, yOf(2) + 8, QStringLiteral("G"), 22, true);
        x += 34;
        static constexpr int sharpSteps[7] = {8, 5, 9, 6, 3, 7, 4}; // F5 C5 G5 D5 A4 E5 B4
        static constexpr int flatSteps[7] = {4, 7, 3, 6, 2, 5, 1}; // B4 E5 A4 D5 G4 C5 F4
        const int fifths = key.fifths();
        for (int i = 0; i < std::min(7, std::abs(fifths)); ++i) {
            const int pos = fifths > 0 ? sharpSteps[i] : flatSteps[i];
            text(x, yOf(pos) + 5, fifths > 0 ? QStringLiteral("\u266F") : QStringLiteral("\u266D"), 13);
            x += 9;
        }
        x += 6;
        if (withTime && time) {
            text(x + 8, yOf(6) + 6, QString::number(time->beats), 17, true, Qt::AlignHCenter);
            text(x + 8, yOf(2) + 6, QString::number(time->beatType), 17, true, Qt::AlignHCenter);
            x += 24;
        }
        x += 8;
    }

    void ledgerLines(double cx, int pos)
    {
        for (int p = -2; p >= pos; p -= 2)
            painter.drawLine(QPointF(cx - 10, yOf(p)), QPointF(cx + 10, yOf(p)));
        for (int p = 10; p <= pos; p += 2)
            painter.drawLine(QPointF(cx - 10, yOf(p)), QPointF(cx + 10, yOf(p)));
    }

    // One written value: head, stem, flags, dots. Returns the head's centre.
    QPointF head(int pos, const WrittenValue &value, const QString &accidental)
    {
        const QString type = QLatin1String(value.type);
        const double cx = x + 14;
        const double cy = yOf(pos);
        painter.setPen(QPen(Qt::black, 1.2));
        ledgerLines(cx, pos);
        if (!accidental.isEmpty())
            text(cx - 20, cy + 5, accidental, 12);
        const bool open
            = type == QLatin1String("whole") || type == QLatin1String("half") || type == QLatin1String("breve");
        QPainterPath ellipse;
        ellipse.addEllipse(QPointF(0, 0), 6.5, 4.6);
        painter.save();
        painter.translate(cx, cy);
        painter.rotate(-20);
        painter.setBrush(open ? Qt::NoBrush : QBrush(Qt::black));
        painter.drawPath(ellipse);
        painter.restore();
        const bool up = pos < 4;
        if (type != QLatin1String("whole") && type != QLatin1String("breve")) {
            const double sx = up ? cx + 6 : cx - 6;
            const double end = up ? cy - 3.5 * kGap : cy + 3.5 * kGap;
            painter.drawLine(QPointF(sx, cy), QPointF(sx, end));
            const int flags = type == QLatin1String("eighth") ? 1
                              : type == QLatin1String("16th") ? 2
                              : type == QLatin1String("32nd") ? 3
                              : type == QLatin1String("64th") ? 4
                                                              : 0;
            for (int f = 0; f < flags; ++f) {
                const double fy = end + (up ? 1 : -1) * f * 6;
                painter.drawLine(QPointF(sx, fy), QPointF(sx + 8, fy + (up ? 10 : -10)));
            }
        }
        painter.setBrush(Qt::black);
        for (int d = 0; d < value.dots; ++d)
            painter.drawEllipse(QPointF(cx + 11 + d * 5, yOf(pos % 2 == 0 ? pos + 1 : pos)), 1.6, 1.6);
        painter.setBrush(Qt::NoBrush);
        return QPointF(cx, cy);
    }

    void rest(const WrittenValue &value)
    {
        const QString type = QLatin1String(value.type);
        const double cx = x + 14;
        painter.setPen(QPen(Qt::black, 1.4));
        painter.setBrush(Qt::black);
        if (type == QLatin1String("whole") || type == QLatin1String("breve")) {
            painter.drawRect(QRectF(cx - 6, yOf(6), 12, kGap / 2));
        } else if (type == QLatin1String("half")) {
            painter.drawRect(QRectF(cx - 6, yOf(4) - kGap / 2, 12, kGap / 2));
        } else if (type == QLatin1String("quarter")) {
            const QPointF zig[] = {{cx - 3, yOf(7)},   {cx + 3, yOf(5.5)}, {cx - 2, yOf(4)},
                                   {cx + 3, yOf(2.5)}, {cx - 3, yOf(3)},   {cx + 1, yOf(1.5)}};
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::black, 2.2));
            painter.drawPolyline(zig, 6);
        } else {
            const int flags = type == QLatin1String("eighth") ? 1 : type == QLatin1String("16th") ? 2 : 3;
            for (int f = 0; f < flags; ++f) {
                painter.drawEllipse(QPointF(cx - 3 - f * 2, yOf(5 - f * 2)), 2.2, 2.2);
                painter.drawLine(QPointF(cx - 3 - f * 2, yOf(5 - f * 2)), QPointF(cx + 3, yOf(6)));
            }
            painter.drawLine(QPointF(cx + 3, yOf(6)), QPointF(cx - 2, yOf(1)));
        }
        painter.setBrush(Qt::NoBrush);
        for (int d = 0; d < value.dots; ++d)
            painter.drawEllipse(QPointF(cx + 10 + d * 5, yOf(5)), 1.6, 1.6);
    }

    void barLine(const Measure &measure, bool last)
    {
        painter.setPen(QPen(Qt::black, 1.2));
        const double top = staffTop;
        const double bottom = staffTop + 4 * kGap;
        if (measure.repeatBackward) {
            painter.setBrush(Qt::black);
            painter.drawEllipse(QPointF(x - 6, yOf(3)), 2, 2);
            painter.drawEllipse(QPointF(x - 6, yOf(5)), 2, 2);
            painter.setBrush(Qt::NoBrush);
        }
        const bool heavy = measure.repeatBackward || measure.endBar == BarStyle::Final
                           || (last && measure.endBar != BarStyle::Regular);
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        if (measure.endBar == BarStyle::Double)
            painter.drawLine(QPointF(x + 4, top), QPointF(x + 4, bottom));
        if (heavy)
            painter.fillRect(QRectF(x + 3, top, 4, bottom - top), Qt::black);
        x += heavy ? 12 : 8;
    }

    void forwardRepeat()
    {
        const double top = staffTop;
        const double bottom = staffTop + 4 * kGap;
        painter.fillRect(QRectF(x, top, 4, bottom - top), Qt::black);
        painter.drawLine(QPointF(x + 7, top), QPointF(x + 7, bottom));
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPointF(x + 12, yOf(3)), 2, 2);
        painter.drawEllipse(QPointF(x + 12, yOf(5)), 2, 2);
        painter.setBrush(Qt::NoBrush);
        x += 18;
    }
};

// Width a measure needs: room for each written value.
double measureWidth(const Measure &measure)
{
    double w = 12;
    for (const Note &n : measure.notes)
        for (const WrittenValue &v : writtenValues(n.ticks))
            w += 22 + v.ticks / 96.0 * 18;
    return w + (measure.repeatForward ? 18 : 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: staff_sketch IN.musicxml OUT.png [WIDTH]\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "staff_sketch: cannot read %s\n", argv[1]);
        return 1;
    }
    Score score;
    QString error;
    if (!readMusicXml(in.readAll(), 1, &score, &error) || score.parts.empty()) {
        std::fprintf(stderr, "staff_sketch: %s\n", qPrintable(error));
        return 1;
    }
    const double width = argc > 3 ? QString::fromLatin1(argv[3]).toDouble() : 760;
    const Part &part = score.parts.front();
    // Systems: measures while they fit.
    std::vector<std::pair<size_t, size_t>> systems;
    for (size_t i = 0; i < part.measures.size();) {
        double used = 150;
        size_t end = i;
        while (end < part.measures.size() && (end == i || used + measureWidth(part.measures[end]) <= width - 20))
            used += measureWidth(part.measures[end++]);
        systems.emplace_back(i, end);
        i = end;
    }
    QImage image(static_cast<int>(width), static_cast<int>(kStaffTop + systems.size() * kSystemHeight),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Sketch s{painter, width};
    s.text(width / 2, 34, score.title, 16, true, Qt::AlignHCenter);
    s.text(width - 20, 56, score.composer, 10, false, Qt::AlignRight);
    Key key = score.key.normalised();
    std::optional<TimeSignature> time = score.time;
    for (size_t sys = 0; sys < systems.size(); ++sys) {
        s.staffTop = kStaffTop + 16 + sys * kSystemHeight;
        s.x = 20;
        s.staff(20, width - 20);
        s.clefKeyTime(key, time, sys == 0);
        for (size_t m = systems[sys].first; m < systems[sys].second; ++m) {
            const Measure &measure = part.measures[m];
            if (measure.key)
                key = measure.key->normalised();
            if (measure.repeatForward)
                s.forwardRepeat();
            std::map<std::pair<int, int>, int> alters;
            std::optional<QPointF> tieFrom;
            for (const Note &n : measure.notes) {
                const StaffPitch pitch = toStaff(key, n.pitch);
                const int pos = positionOf(pitch);
                const std::vector<WrittenValue> values = writtenValues(n.ticks);
                for (size_t v = 0; v < values.size(); ++v) {
                    if (n.rest) {
                        s.rest(values[v]);
                    } else {
                        QString sign;
                        const auto place = std::make_pair(pitch.step, pitch.octave);
                        const int keyAlter = [&] {
                            const int f = key.fifths();
                            static constexpr int sharps[7] = {3, 0, 4, 1, 5, 2, 6};
                            static constexpr int flats[7] = {6, 2, 5, 1, 4, 0, 3};
                            for (int i = 0; i < std::min(7, std::abs(f)); ++i)
                                if ((f > 0 ? sharps[i] : flats[i]) == pitch.step)
                                    return f > 0 ? 1 : -1;
                            return 0;
                        }();
                        const int inForce = alters.count(place) ? alters[place] : keyAlter;
                        if (v == 0 && !n.tieStop && pitch.alter != inForce)
                            sign = pitch.alter > 0   ? QStringLiteral("\u266F")
                                   : pitch.alter < 0 ? QStringLiteral("\u266D")
                                                     : QStringLiteral("\u266E");
                        alters[place] = pitch.alter;
                        const QPointF centre = s.head(pos, values[v], sign);
                        if (tieFrom) {
                            QPainterPath arc;
                            arc.moveTo(*tieFrom + QPointF(5, 7));
                            arc.quadTo((tieFrom->x() + centre.x()) / 2, centre.y() + 16, centre.x() - 5,
                                       centre.y() + 7);
                            painter.setBrush(Qt::NoBrush);
                            painter.drawPath(arc);
                        }
                        tieFrom = (v + 1 < values.size() || n.tieStart) ? std::optional<QPointF>(centre) : std::nullopt;
                        if (v == 0 && !n.lyrics.empty() && n.lyrics.front() && !n.tieStop)
                            s.text(centre.x(), s.staffTop + 4 * kGap + 40, n.lyrics.front()->text, 10, false,
                                   Qt::AlignHCenter);
                    }
                    s.x += 22 + values[v].ticks / 96.0 * 18;
                }
                if (n.rest)
                    tieFrom.reset();
            }
            s.barLine(measure, m + 1 == part.measures.size());
        }
    }
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "staff_sketch: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
