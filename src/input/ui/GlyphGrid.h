#pragma once
// The grid of every notation glyph the user can pick by sight: 648 cells of
// 50 x 50 pixels, eight to a row, scrolled in both directions. A click or a
// double click selects a cell and reports its code; the code input dialog
// and the keyboard definition dialog put the pick to use.

#include <QAbstractScrollArea>
#include <QVector>
#include <cstdint>

namespace melonta {

class CScrollWnd final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kCellCount = 648;
    static constexpr int kColumns = 8;
    static constexpr int kCellSize = 50;
    static constexpr int kTotalWidth = 418;
    static constexpr int kTotalHeight = 4068;
    static constexpr int kGlyphPoints = 30;

    explicit CScrollWnd(QWidget *parent = nullptr);

    // The codes of the cells in order (the last five are 0).
    static const QVector<uint16_t> &cellCodes();
    // The cell whose square holds a point of the unscrolled grid, or -1.
    static int cellAt(const QPoint &gridPoint);

    int selectedCell() const { return m_selected; }
    // Selects a cell as a click would, without reporting it.
    void setSelectedCell(int cell);

signals:
    // A cell was clicked (doubleClick false) or double-clicked.
    void glyphPicked(uint16_t code, bool doubleClick);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A wheel notch scrolls (wheel-scroll lines) / 3 line steps, at least
    // one; finer wheels add up to notches.
    void wheelEvent(QWheelEvent *event) override;

private:
    void pick(const QPoint &viewportPoint, bool doubleClick);
    void updateScrollBars();
    QPoint scrollPosition() const;

    int m_selected = -1;
    int m_wheelRest = 0; // wheel delta short of a notch
};

} // namespace melonta
