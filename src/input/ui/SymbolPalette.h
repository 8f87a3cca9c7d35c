#pragma once
// The symbol palette: ten pages of glyph buttons filled from the symbol rows
// of the glyph tables. A click arms the symbol for placing as a page part (or
// places it over the selected cells); a double click inserts the glyph at
// the caret. The palette only reports the picks; the main frame decides what
// they do to the active score.

#include <QScrollArea>
#include <QToolButton>
#include <QVector>
#include <cstdint>
#include <functional>

class QTabWidget;

namespace melonta {

// One glyph button: the glyph drawn in the notation font, raised on hover,
// reporting double clicks as well as clicks.
class SymbolButton final : public QToolButton {
    Q_OBJECT
public:
    SymbolButton(uint16_t code, QWidget *parent = nullptr);
    uint16_t code() const { return m_code; }

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    uint16_t m_code;
};

// One category page: its buttons three to a row, scrolled when taller than
// the dock. The scroll bars step 60 pixels a line and a visible extent a
// page; resizing keeps the position in proportion to the visible extent.
// The wheel does not scroll a page: it goes on to the palette's parent.
class SymbolPalettePage final : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxButtons = 256;
    static constexpr int kGlyphPoints = 18;
    static constexpr int kLineStep = 60;

    // A scroll position after the visible extent changed from oldPage to
    // newPage: scaled by newPage / oldPage when both oldPage and the
    // position are above 0, then held below total - newPage.
    static int rescaledPosition(int position, int oldPage, int newPage, int total);

    SymbolPalettePage(int pageIndex, const QVector<uint16_t> &codes, QWidget *parent = nullptr);
    int pageIndex() const { return m_pageIndex; }
    const QVector<SymbolButton *> &buttons() const { return m_buttons; }

    // The button rectangle of position j: columns 10-40, 50-85, 90-125,
    // rows 40 pixels apart starting at 10, 30 pixels high.
    static QRect buttonRect(int position);
    // The size the page scrolls over for n buttons.
    static QSize contentSize(int n);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

signals:
    // keepArmed: Shift was held.
    void symbolClicked(uint16_t code, bool keepArmed);
    void symbolDoubleClicked(uint16_t code);

private:
    int m_pageIndex;
    QVector<SymbolButton *> m_buttons;
};

namespace SymbolPalette {

constexpr int kPageCount = 10;
// The tab names in page order.
QString pageName(int pageIndex);
// The codes of a page: positions 0, 1, ... until the first code 0, at most
// 256; symbolCode(category, position) answers the glyph tables' symbol code.
QVector<uint16_t> pageCodes(int pageIndex, const std::function<uint32_t(int, int)> &symbolCode);
// Adds the ten pages to tabs; each page's signals are connected to the
// callbacks.
void fillTabs(QTabWidget &tabs, const std::function<uint32_t(int, int)> &symbolCode,
              const std::function<void(uint16_t, bool)> &clicked, const std::function<void(uint16_t)> &doubleClicked);

} // namespace SymbolPalette
} // namespace melonta
