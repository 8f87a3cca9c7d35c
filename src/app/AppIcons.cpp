#include "app/AppIcons.h"

#include "controls/CommandIds.h"
#include "document/TextServices.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>

namespace melonta {
namespace {

constexpr int kSize = 32;

const QColor kInk(0x30, 0x3a, 0x46);
const QColor kAccent(0x2a, 0x6f, 0xc9);
const QColor kPaper(0xfb, 0xfb, 0xf7);

QPixmap canvas()
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void prepare(QPainter &p, const QColor &colour = kInk, qreal width = 2.0)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

void sheet(QPainter &p, const QRectF &r)
{
    p.save();
    p.setBrush(kPaper);
    p.setPen(QPen(kInk, 1.5));
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - 7, r.top());
    path.lineTo(r.right(), r.top() + 7);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 7, r.top()), QPointF(r.right() - 7, r.top() + 7));
    p.drawLine(QPointF(r.right() - 7, r.top() + 7), QPointF(r.right(), r.top() + 7));
    p.restore();
}

void text(QPainter &p, const QRectF &r, const QString &s, int pixelSize, bool bold = true, bool italic = false,
          const QColor &colour = kInk)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    p.save();
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, s);
    p.restore();
}

void arrow(QPainter &p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    const QLineF line(to, from);
    QLineF a = line;
    a.setLength(6);
    a.setAngle(line.angle() + 35);
    QLineF b = line;
    b.setLength(6);
    b.setAngle(line.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void lines(QPainter &p, int count, bool distributed)
{
    for (int i = 0; i < count; ++i) {
        const qreal y = 7 + i * 6;
        const qreal right = (distributed || i % 2 == 0) ? 27 : 19;
        p.drawLine(QPointF(5, y), QPointF(right, y));
    }
}

// A note digit with duration underlines, drawn by hand.
void noteDigit(QPainter &p, const QString &digit, int underlines)
{
    text(p, QRectF(0, 0, kSize, 24), digit, 20);
    prepare(p, kInk, 1.6);
    for (int i = 0; i < underlines; ++i)
        p.drawLine(QPointF(9, 24 + i * 3), QPointF(23, 24 + i * 3));
}

// The small "S" in the top right corner that marks smart input.
void smartBadge(QPainter &p) { text(p, QRectF(18, 0, 14, 14), QStringLiteral("S"), 11, true, false, kAccent); }

void twoRects(QPainter &p, bool frontOnTop)
{
    p.setPen(QPen(kInk, 1.5));
    const QRectF back(5, 5, 15, 15), front(12, 12, 15, 15);
    p.setBrush(frontOnTop ? QColor(0xcc, 0xcc, 0xcc) : kAccent);
    p.drawRect(frontOnTop ? back : front);
    p.setBrush(frontOnTop ? kAccent : QColor(0xcc, 0xcc, 0xcc));
    p.drawRect(frontOnTop ? front : back);
}

void alignBars(QPainter &p, int id)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kAccent.lighter(150));
    switch (id) {
    case cmd::PartAlignLeft:
        p.drawRect(QRectF(7, 6, 18, 7));
        p.drawRect(QRectF(7, 18, 11, 7));
        prepare(p, kAccent, 2);
        p.drawLine(4, 3, 4, 29);
        break;
    case cmd::PartAlignRight:
        p.drawRect(QRectF(7, 6, 18, 7));
        p.drawRect(QRectF(14, 18, 11, 7));
        prepare(p, kAccent, 2);
        p.drawLine(28, 3, 28, 29);
        break;
    case cmd::PartAlignTop:
        p.drawRect(QRectF(6, 7, 7, 18));
        p.drawRect(QRectF(18, 7, 7, 11));
        prepare(p, kAccent, 2);
        p.drawLine(3, 4, 29, 4);
        break;
    case cmd::PartAlignBottom:
        p.drawRect(QRectF(6, 7, 7, 18));
        p.drawRect(QRectF(18, 14, 7, 11));
        prepare(p, kAccent, 2);
        p.drawLine(3, 28, 29, 28);
        break;
    case cmd::PartSameWidth:
        p.drawRect(QRectF(6, 5, 20, 8));
        p.drawRect(QRectF(6, 19, 20, 8));
        break;
    case cmd::PartSameHeight:
        p.drawRect(QRectF(5, 6, 8, 20));
        p.drawRect(QRectF(19, 6, 8, 20));
        break;
    case cmd::PartSameSize:
        p.drawRect(QRectF(4, 4, 11, 11));
        p.drawRect(QRectF(17, 17, 11, 11));
        break;
    default:
        break;
    }
}

QPixmap draw(int id)
{
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    prepare(p);
    switch (id) {
    case cmd::FileNew:
        sheet(p, QRectF(7, 3, 19, 26));
        prepare(p, kAccent, 2);
        p.drawLine(QPointF(13, 21), QPointF(21, 21));
        p.drawLine(QPointF(17, 17), QPointF(17, 25));
        break;
    case cmd::FileOpen: {
        p.setBrush(QColor(0xe8, 0xc0, 0x5a));
        p.setPen(QPen(kInk, 1.5));
        QPainterPath folder;
        folder.moveTo(3, 8);
        folder.lineTo(12, 8);
        folder.lineTo(14, 11);
        folder.lineTo(28, 11);
        folder.lineTo(28, 27);
        folder.lineTo(3, 27);
        folder.closeSubpath();
        p.drawPath(folder);
        p.setBrush(QColor(0xf5, 0xd9, 0x8a));
        QPainterPath flap;
        flap.moveTo(6, 15);
        flap.lineTo(30, 15);
        flap.lineTo(27, 27);
        flap.lineTo(3, 27);
        flap.closeSubpath();
        p.drawPath(flap);
        break;
    }
    case cmd::FileSave:
        p.setBrush(kAccent);
        p.setPen(QPen(kInk, 1.5));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 18, 16, 10));
        break;
    case cmd::EditCut:
        p.drawEllipse(QRectF(5, 19, 8, 8));
        p.drawEllipse(QRectF(19, 19, 8, 8));
        p.drawLine(QPointF(11, 20), QPointF(22, 4));
        p.drawLine(QPointF(21, 20), QPointF(10, 4));
        break;
    case cmd::EditCopy:
        sheet(p, QRectF(4, 3, 15, 20));
        sheet(p, QRectF(13, 9, 15, 20));
        break;
    case cmd::EditPaste:
        p.setBrush(QColor(0xc8, 0x9a, 0x5e));
        p.setPen(QPen(kInk, 1.5));
        p.drawRoundedRect(QRectF(5, 6, 18, 23), 2, 2);
        p.setBrush(QColor(0x99, 0x99, 0x99));
        p.drawRect(QRectF(10, 3, 8, 6));
        sheet(p, QRectF(14, 13, 14, 17));
        break;
    case cmd::EditUndo:
    case cmd::EditRedo: {
        prepare(p, kAccent, 2.5);
        QPainterPath path;
        const bool undo = id == cmd::EditUndo;
        path.moveTo(undo ? 8 : 24, 12);
        path.cubicTo(undo ? 20 : 12, 8, undo ? 30 : 2, 18, undo ? 18 : 14, 26);
        p.drawPath(path);
        arrow(p, QPointF(undo ? 14 : 18, 12), QPointF(undo ? 6 : 26, 12));
        break;
    }
    case cmd::CodeInput:
        p.setPen(QPen(kInk, 1.5));
        p.drawRoundedRect(QRectF(3, 7, 26, 18), 3, 3);
        text(p, QRectF(3, 7, 26, 18), QStringLiteral("0x"), 12);
        break;
    case cmd::AlignLeft:
        lines(p, 4, false);
        break;
    case cmd::AlignDistributed:
        lines(p, 4, true);
        break;
    case cmd::ParagraphProperties:
        text(p, QRectF(0, 0, kSize, kSize), QStringLiteral("¶"), 24, false);
        break;
    case cmd::PartBackLayer:
        twoRects(p, true);
        break;
    case cmd::PartFrontLayer:
        twoRects(p, false);
        break;
    case cmd::PartLock:
        p.setPen(QPen(kInk, 2));
        p.drawArc(QRectF(10, 4, 12, 14), 0, 180 * 16);
        p.drawLine(10, 11, 10, 15);
        p.drawLine(22, 11, 22, 15);
        p.setBrush(QColor(0xe8, 0xb8, 0x3a));
        p.drawRoundedRect(QRectF(7, 14, 18, 14), 2, 2);
        break;
    case cmd::PlayAll:
    case cmd::PlaySelection: {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(0x2e, 0x9d, 0x4f));
        QPolygonF triangle;
        triangle << QPointF(9, 5) << QPointF(26, 16) << QPointF(9, 27);
        p.drawPolygon(triangle);
        if (id == cmd::PlaySelection) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kAccent, 1.5, Qt::DashLine));
            p.drawRect(QRectF(3, 3, 26, 26));
        }
        break;
    }
    case cmd::CopyToClipboard:
        p.setPen(QPen(kInk, 1.5, Qt::DashLine));
        p.drawRect(QRectF(3, 3, 19, 16));
        prepare(p, kAccent, 2);
        arrow(p, QPointF(14, 12), QPointF(27, 27));
        break;
    case cmd::ZoomIn:
    case cmd::ZoomOut:
    case cmd::ZoomRestore:
        p.setPen(QPen(kInk, 2));
        p.drawEllipse(QRectF(4, 4, 17, 17));
        p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(27, 27));
        prepare(p, kAccent, 2);
        if (id == cmd::ZoomRestore) {
            text(p, QRectF(4, 4, 17, 17), QStringLiteral("1"), 11, true, false, kAccent);
        } else {
            p.drawLine(QPointF(8, 12.5), QPointF(17, 12.5));
            if (id == cmd::ZoomIn)
                p.drawLine(QPointF(12.5, 8), QPointF(12.5, 17));
        }
        break;
    case cmd::HandMode: {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(QColor(0xf2, 0xd2, 0xb0));
        QPainterPath hand;
        hand.addRoundedRect(QRectF(8, 13, 16, 15), 5, 5);
        for (int i = 0; i < 4; ++i)
            hand.addRoundedRect(QRectF(8 + i * 4, 4 + (i == 0 || i == 3 ? 3 : 0), 4, 13), 2, 2);
        p.drawPath(hand.simplified());
        break;
    }
    case cmd::AppAbout:
        p.setPen(QPen(kAccent, 2));
        p.setBrush(QColor(0xe4, 0xee, 0xfb));
        p.drawEllipse(QRectF(3, 3, 26, 26));
        text(p, QRectF(3, 3, 26, 26), QStringLiteral("i"), 18, true, false, kAccent);
        break;
    case cmd::FilePrint:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(0x99, 0xa2, 0xad));
        p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(9, 20, 14, 9));
        break;
    case cmd::FontSettings:
        text(p, QRectF(0, 0, 22, 26), QStringLiteral("A"), 22, true, false, kInk);
        text(p, QRectF(14, 10, 18, 20), QStringLiteral("a"), 16, false, false, kAccent);
        break;
    case cmd::FormatBold:
        text(p, QRectF(0, 0, kSize, kSize), QStringLiteral("B"), 22, true);
        break;
    case cmd::FormatItalic:
        text(p, QRectF(0, 0, kSize, kSize), QStringLiteral("I"), 22, false, true);
        break;
    case cmd::PartAlignLeft:
    case cmd::PartAlignRight:
    case cmd::PartAlignTop:
    case cmd::PartAlignBottom:
    case cmd::PartSameWidth:
    case cmd::PartSameHeight:
    case cmd::PartSameSize:
        alignBars(p, id);
        break;
    case cmd::ModeText:
        text(p, QRectF(0, 0, kSize, kSize), QStringLiteral("A"), 20);
        break;
    case cmd::ModeQuarter:
    case cmd::ModeEighth:
    case cmd::ModeSixteenth:
    case cmd::ModeThirtySecond:
    case cmd::ModeSixtyFourth:
        noteDigit(p, QStringLiteral("1"), id - cmd::ModeQuarter);
        break;
    case cmd::ModeSmart:
        noteDigit(p, QStringLiteral("1"), 1);
        smartBadge(p);
        break;
    default:
        return {};
    }
    return pixmap;
}

// The glyph key "1" gives in a duration, drawn from the notation font.
QPixmap fromNotationFont(int durationIndex, bool smart)
{
    const uint32_t word = TextServices::keyboardMaps().entry(durationIndex, '1');
    const auto glyph = static_cast<char16_t>(word & 0xFFFF);
    if (glyph == 0)
        return {};
    QFont font(QStringLiteral("Melonta"));
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setPixelSize(26);
    // Without the font itself the code would be drawn as a CJK ideograph.
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.familyName() != QStringLiteral("Melonta") || !raw.supportsCharacter(glyph))
        return {};
    QPixmap pixmap = canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, QString(QChar(glyph)));
    if (smart)
        smartBadge(p);
    return pixmap;
}

struct ThemeName {
    int id;
    const char *name;
};

constexpr ThemeName kThemeNames[] = {
    {cmd::FileNew, "document-new"},
    {cmd::FileOpen, "document-open"},
    {cmd::FileSave, "document-save"},
    {cmd::FileSaveAs, "document-save-as"},
    {cmd::FilePrint, "document-print"},
    {cmd::FilePrintPreview, "document-print-preview"},
    {cmd::FilePageSetup, "document-page-setup"},
    {cmd::AppExit, "application-exit"},
    {cmd::FileClose, "document-close"},
    {cmd::EditCut, "edit-cut"},
    {cmd::EditCopy, "edit-copy"},
    {cmd::EditPaste, "edit-paste"},
    {cmd::EditUndo, "edit-undo"},
    {cmd::EditRedo, "edit-redo"},
    {cmd::EditDelete, "edit-delete"},
    {cmd::SelectAll, "edit-select-all"},
    {cmd::ZoomIn, "zoom-in"},
    {cmd::ZoomOut, "zoom-out"},
    {cmd::ZoomRestore, "zoom-original"},
    {cmd::AppAbout, "help-about"},
    {cmd::HelpManual, "help-contents"},
    {cmd::FormatBold, "format-text-bold"},
    {cmd::FormatItalic, "format-text-italic"},
    {cmd::AlignLeft, "format-justify-left"},
    {cmd::AlignDistributed, "format-justify-fill"},
};

} // namespace

QIcon AppIcons::drawn(int commandId)
{
    const QPixmap pixmap = draw(commandId);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QIcon AppIcons::forCommand(int commandId)
{
    if (commandId == cmd::ModeText || (commandId >= cmd::ModeQuarter && commandId <= cmd::ModeSmart))
        return noteMode(commandId);
    for (const ThemeName &entry : kThemeNames) {
        if (entry.id == commandId)
            return QIcon::fromTheme(QString::fromLatin1(entry.name), drawn(commandId));
    }
    return drawn(commandId);
}

QIcon AppIcons::noteMode(int commandId)
{
    QPixmap pixmap;
    if (commandId >= cmd::ModeQuarter && commandId <= cmd::ModeSixtyFourth)
        pixmap = fromNotationFont(commandId - cmd::ModeQuarter, false);
    else if (commandId == cmd::ModeSmart)
        pixmap = fromNotationFont(0, true);
    if (!pixmap.isNull())
        return QIcon(pixmap);
    return drawn(commandId);
}

QIcon AppIcons::application()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1d, 0x4e, 0x89));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0xff, 0xd8, 0x6b));
    p.drawText(QRectF(0, 0, 64, 54), Qt::AlignCenter, QStringLiteral("5"));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20, 50), QPointF(44, 50));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(32, 10), 3, 3);
    return QIcon(pixmap);
}

} // namespace melonta
