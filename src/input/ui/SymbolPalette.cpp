#include "input/ui/SymbolPalette.h"

#include "input/ui/GlyphNames.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <algorithm>

namespace melonta {

namespace {

const char16_t *const kPageNames[SymbolPalette::kPageCount]
    = {u"常用类1", u"常用类2", u"戏曲类",  u"力度符",    u"吹奏乐",
       u"拉奏类",  u"弹拔类1", u"弹拔类2", u"民乐.古筝", u"民乐.二胡"};

} // namespace

SymbolButton::SymbolButton(uint16_t code, QWidget *parent)
    : QToolButton(parent)
    , m_code(code)
{
    QFont font(QStringLiteral("Melonta"));
    font.setPointSize(SymbolPalettePage::kGlyphPoints);
    setFont(font);
    setText(QString(QChar(code)));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("单击按钮，可在视图区用鼠标“拖”出该部件。\n双击按钮,则在视图区光标处插入该符号"));
    setAccessibleName(GlyphNames::of(code));
}

void SymbolButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
        event->accept();
        return;
    }
    QToolButton::mouseDoubleClickEvent(event);
}

QRect SymbolPalettePage::buttonRect(int position)
{
    static const int lefts[3] = {10, 50, 90};
    static const int rights[3] = {40, 85, 125};
    const int column = position % 3;
    const int top = 10 + 40 * (position / 3);
    return QRect(QPoint(lefts[column], top), QPoint(rights[column] - 1, top + 30 - 1));
}

QSize SymbolPalettePage::contentSize(int n)
{
    const QRect last = n > 0 ? buttonRect(n - 1) : QRect(QPoint(10, 10), QPoint(44, 44));
    return QSize(last.right() + 1 + 10, last.bottom() + 1 + 10);
}

SymbolPalettePage::SymbolPalettePage(int pageIndex, const QVector<uint16_t> &codes, QWidget *parent)
    : QScrollArea(parent)
    , m_pageIndex(pageIndex)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget(this);
    const int n = std::min<int>(static_cast<int>(codes.size()), kMaxButtons);
    // The widest column ends at 125; a little more keeps the glyphs in sight.
    const QSize size = contentSize(n);
    content->setFixedSize(std::max(size.width(), 135), size.height());
    for (int j = 0; j < n; ++j) {
        auto *button = new SymbolButton(codes[j], content);
        button->setGeometry(buttonRect(j));
        m_buttons.push_back(button);
        const uint16_t code = codes[j];
        connect(button, &QToolButton::clicked, this,
                [this, code] { emit symbolClicked(code, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); });
        connect(button, &SymbolButton::doubleClicked, this, [this, code] { emit symbolDoubleClicked(code); });
    }
    setWidget(content);
    horizontalScrollBar()->setSingleStep(kLineStep);
    verticalScrollBar()->setSingleStep(kLineStep);
}

int SymbolPalettePage::rescaledPosition(int position, int oldPage, int newPage, int total)
{
    if (newPage >= total)
        return 0;
    if (oldPage > 0 && position > 0)
        position = static_cast<int>(static_cast<int64_t>(position) * newPage / oldPage);
    return std::clamp(position, 0, std::max(0, total - newPage - 1));
}

void SymbolPalettePage::wheelEvent(QWheelEvent *event)
{
    event->ignore(); // the pages are scrolled by their bars only
}

void SymbolPalettePage::resizeEvent(QResizeEvent *event)
{
    const QSize total = widget() ? widget()->size() : QSize();
    // The viewport has its new size already; it changed as the page did.
    const QSize oldPage = viewport()->size() + event->oldSize() - event->size();
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    QScrollArea::resizeEvent(event);
    const QSize newPage = viewport()->size();
    horizontalScrollBar()->setValue(rescaledPosition(x, oldPage.width(), newPage.width(), total.width()));
    verticalScrollBar()->setValue(rescaledPosition(y, oldPage.height(), newPage.height(), total.height()));
    // The bars keep their line step whatever the area sets on resizing.
    horizontalScrollBar()->setSingleStep(kLineStep);
    verticalScrollBar()->setSingleStep(kLineStep);
}

namespace SymbolPalette {

QString pageName(int pageIndex)
{
    return pageIndex >= 0 && pageIndex < kPageCount ? QString::fromUtf16(kPageNames[pageIndex]) : QString();
}

QVector<uint16_t> pageCodes(int pageIndex, const std::function<uint32_t(int, int)> &symbolCode)
{
    QVector<uint16_t> codes;
    for (int i = 0; i < SymbolPalettePage::kMaxButtons; ++i) {
        const uint32_t code = symbolCode(pageIndex, i);
        if (code == 0)
            break;
        codes.push_back(static_cast<uint16_t>(code));
    }
    return codes;
}

void fillTabs(QTabWidget &tabs, const std::function<uint32_t(int, int)> &symbolCode,
              const std::function<void(uint16_t, bool)> &clicked, const std::function<void(uint16_t)> &doubleClicked)
{
    for (int i = 0; i < kPageCount; ++i) {
        auto *page = new SymbolPalettePage(i, pageCodes(i, symbolCode), &tabs);
        page->setMinimumWidth(135);
        QObject::connect(page, &SymbolPalettePage::symbolClicked, page, clicked);
        QObject::connect(page, &SymbolPalettePage::symbolDoubleClicked, page, doubleClicked);
        tabs.addTab(page, pageName(i));
    }
}

} // namespace SymbolPalette
} // namespace melonta
