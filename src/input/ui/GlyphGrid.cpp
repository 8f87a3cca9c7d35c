#include "input/ui/GlyphGrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace melonta {

namespace {

// Runs of consecutive codes, first and last included.
struct Run {
    uint16_t first;
    uint16_t last;
};

QVector<uint16_t> buildCells()
{
    static const Run runs[] = {
        {0x0019, 0x0019}, {0x8EFF, 0x8EFF}, {0x8F01, 0x8F06}, {0x8F09, 0x8F09}, {0x8F10, 0x8F5F}, {0x9000, 0x9007},
        {0x9010, 0x9017}, {0x9020, 0x9027}, {0x9030, 0x9037}, {0x9040, 0x9047}, {0x9100, 0x9107}, {0x9110, 0x9117},
        {0x9120, 0x9127}, {0x9130, 0x9137}, {0x9140, 0x9147}, {0x9200, 0x9207}, {0x9210, 0x9217}, {0x9220, 0x9227},
        {0x9230, 0x9237}, {0x9240, 0x9247}, {0x9300, 0x9307}, {0x9310, 0x9317}, {0x9320, 0x9327}, {0x9330, 0x9337},
        {0x9340, 0x9347}, {0x9400, 0x9407}, {0x9410, 0x9417}, {0x9420, 0x9427}, {0x9430, 0x9437}, {0x9440, 0x9447},
        {0x9A00, 0x9A07}, {0x9A10, 0x9A17}, {0x9A20, 0x9A27}, {0x9A30, 0x9A37}, {0x9A40, 0x9A47}, {0x9A50, 0x9A57},
        {0x9A60, 0x9A67}, {0x9A70, 0x9A77}, {0x9A80, 0x9A87}, {0x9A90, 0x9A97}, {0x9AB0, 0x9AB7}, {0x9AC0, 0x9AC7},
        {0x9AD0, 0x9AD7}, {0x9AE0, 0x9AE7}, {0x9AF0, 0x9AF7}, {0x9B00, 0x9B07}, {0x9B10, 0x9B17}, {0x9B20, 0x9B27},
        {0x9B30, 0x9B37}, {0x9B40, 0x9B47}, {0x9500, 0x9507}, {0x9510, 0x9517}, {0x9520, 0x9527}, {0x9530, 0x9537},
        {0x9540, 0x9547}, {0x9600, 0x9607}, {0x9610, 0x9617}, {0x9620, 0x9627}, {0x9630, 0x9637}, {0x9640, 0x9647},
        {0x9700, 0x9707}, {0x9710, 0x9717}, {0x9720, 0x9727}, {0x9730, 0x9737}, {0x9740, 0x9747}, {0x9770, 0x9777},
        {0x9780, 0x9787}, {0x9790, 0x9797}, {0x97A0, 0x97A7}, {0x97B0, 0x97B6}, {0x8F0A, 0x8F0F}, {0x8B00, 0x8B09},
        {0x8CFF, 0x8D08}, {0x8D01, 0x8D01}, {0x8D09, 0x8D09}, {0x8D11, 0x8D17},
    };
    QVector<uint16_t> cells;
    for (const Run &run : runs)
        for (int code = run.first; code <= run.last; ++code)
            cells.push_back(static_cast<uint16_t>(code));
    // Code 0 fills the last row.
    while (cells.size() < CScrollWnd::kCellCount)
        cells.push_back(0);
    return cells;
}

} // namespace

CScrollWnd::CScrollWnd(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::Box);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setSingleStep(60);
    verticalScrollBar()->setSingleStep(60);
    setAccessibleName(QStringLiteral("符号表"));
    updateScrollBars();
}

const QVector<uint16_t> &CScrollWnd::cellCodes()
{
    static const QVector<uint16_t> cells = buildCells();
    return cells;
}

int CScrollWnd::cellAt(const QPoint &p)
{
    if (p.x() < 0 || p.y() < 0)
        return -1;
    const int column = p.x() / kCellSize;
    const int row = p.y() / kCellSize;
    if (column >= kColumns)
        return -1;
    const int cell = row * kColumns + column;
    return cell < kCellCount ? cell : -1;
}

void CScrollWnd::setSelectedCell(int cell)
{
    m_selected = (cell >= 0 && cell < kCellCount) ? cell : -1;
    viewport()->update();
}

QPoint CScrollWnd::scrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CScrollWnd::updateScrollBars()
{
    const QSize page = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, kTotalWidth - page.width()));
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setRange(0, std::max(0, kTotalHeight - page.height()));
    verticalScrollBar()->setPageStep(page.height());
}

void CScrollWnd::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void CScrollWnd::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    if (bar->maximum() <= 0) {
        event->ignore();
        return;
    }
    event->accept();
    constexpr int kNotch = 120;
    m_wheelRest += event->angleDelta().y();
    const int notches = m_wheelRest / kNotch;
    if (notches == 0)
        return;
    m_wheelRest -= notches * kNotch;
    const int steps = std::max(1, QApplication::wheelScrollLines() * std::abs(notches) / 3);
    bar->setValue(bar->value() + (notches > 0 ? -steps : steps) * bar->singleStep());
}

void CScrollWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    painter.translate(-scrollPosition());
    const QVector<uint16_t> &cells = cellCodes();
    const int rows = kCellCount / kColumns;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, kColumns * kCellSize, rows * kCellSize);
    QFont font(QStringLiteral("Melonta"));
    font.setPointSize(kGlyphPoints);
    painter.setFont(font);
    const QRect visible = viewport()->rect().translated(scrollPosition());
    for (int i = 0; i < kCellCount; ++i) {
        const QRect cell((i % kColumns) * kCellSize, (i / kColumns) * kCellSize, kCellSize, kCellSize);
        if (!cell.intersects(visible))
            continue;
        painter.drawRect(cell);
        if (cells[i] != 0)
            painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, QString(QChar(cells[i])));
    }
    if (m_selected >= 0) {
        // The selected cell is inverted, so the glyph stays readable.
        const QRect cell((m_selected % kColumns) * kCellSize, (m_selected / kColumns) * kCellSize, kCellSize,
                         kCellSize);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(cell, QColor(0x46, 0x46, 0x00));
    }
}

void CScrollWnd::pick(const QPoint &viewportPoint, bool doubleClick)
{
    const int cell = cellAt(viewportPoint + scrollPosition());
    if (cell < 0)
        return;
    m_selected = cell;
    viewport()->update();
    emit glyphPicked(cellCodes()[cell], doubleClick);
}

void CScrollWnd::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pick(event->position().toPoint(), false);
}

void CScrollWnd::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        pick(event->position().toPoint(), true);
}

} // namespace melonta
