#include "input/ui/KeyboardDialog.h"

#include "input/KeyTranslationTable.h"
#include "input/ui/GlyphGrid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace melonta {

namespace KeyboardMapRows {

QString keyName(int row)
{
    static const char16_t *const punctuation[]
        = {u"空格",     u"感叹号",   u"双引号", u"数字符号", u"美元符", u"百分号", u"和号",   u"单引号",
           u"左圆括号", u"右圆括号", u"星号",   u"加号",     u"逗号",   u"减号",   u"小数点", u"斜杠"};
    static const char16_t *const middle[] = {u"冒号", u"分号", u"小于", u"等于", u"大于", u"问号", u"at 符号"};
    static const char16_t *const brackets[] = {u"左中括号", u"反斜杠", u"右中括号", u"音调符号", u"下划线", u"重音符"};
    static const char16_t *const last[] = {u"左大括号", u"垂直线", u"右大括号", u"代字号"};
    const int key = row + 32;
    if (key < 32 || key > 126)
        return {};
    if (key < '0')
        return QString::fromUtf16(punctuation[key - 32]);
    if (key <= '9')
        return QStringLiteral("数字") + QChar(key);
    if (key < 'A')
        return QString::fromUtf16(middle[key - ':']);
    if (key <= 'Z')
        return QStringLiteral("大写字母 ") + QChar(key);
    if (key < 'a')
        return QString::fromUtf16(brackets[key - '[']);
    if (key <= 'z')
        return QStringLiteral("小写字母 ") + QChar(key);
    return QString::fromUtf16(last[key - '{']);
}

static int offsetOf(int mode, int row)
{
    // Each mode's block starts with the entry of the space key.
    return mode * KeyTranslationTable::kBlockBytes + row * 4;
}

uint16_t glyphOf(const QByteArray &map, int mode, int row)
{
    const int at = offsetOf(mode, row);
    if (mode < 0 || mode >= KeyTranslationTable::kModeCount || row < 0 || row >= kRows || at + 2 > map.size())
        return 0;
    return static_cast<uint16_t>(uint8_t(map[at]) | (uint8_t(map[at + 1]) << 8));
}

void setGlyph(QByteArray &map, int mode, int row, uint16_t glyph)
{
    const int at = offsetOf(mode, row);
    if (mode < 0 || mode >= KeyTranslationTable::kModeCount || row < 0 || row >= kRows || at + 4 > map.size())
        return;
    map[at] = char(glyph & 0xFF);
    map[at + 1] = char(glyph >> 8);
    map[at + 2] = 0;
    map[at + 3] = 0;
}

} // namespace KeyboardMapRows

KeyboardDialog::KeyboardDialog(const QByteArray &map, QWidget *parent)
    : QDialog(parent)
    , m_map(map.left(KeyTranslationTable::kBlobSize))
{
    m_map.append(QByteArray(KeyTranslationTable::kBlobSize - m_map.size(), '\0'));
    setWindowTitle(QStringLiteral("音符键盘输入定义："));
    setAccessibleName(windowTitle());

    auto *modeLabel = new QLabel(QStringLiteral("请选择音符输入模式:"), this);
    m_modes = new QComboBox(this);
    m_modes->addItems({QStringLiteral("四分音符输入"), QStringLiteral("八分音符输入"), QStringLiteral("十六分音符输入"),
                       QStringLiteral("三十二分音符输入"), QStringLiteral("六十四分音符输入")});
    m_modes->setAccessibleName(modeLabel->text());
    modeLabel->setBuddy(m_modes);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("键盘符号"), QStringLiteral("键盘名称"),
                             QStringLiteral("音符编码(十六进制)")});
    m_list->setAccessibleName(QStringLiteral("键盘定义"));
    const int widths[] = {50, 50, 90, 150};
    for (int c = 0; c < 4; ++c)
        m_list->setColumnWidth(c, widths[c]);
    QPalette pal = m_list->palette();
    pal.setColor(QPalette::Base, QColor(0xFA, 0xFF, 0xFF));
    m_list->setPalette(pal);
    for (int i = 0; i < KeyboardMapRows::kRows; ++i) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, QStringLiteral(" %1").arg(i + 1));
        item->setText(1, QString(QChar(i + 32)));
        item->setText(2, KeyboardMapRows::keyName(i));
    }

    auto *previewLabel = new QLabel(QStringLiteral("音符预览"), this);
    m_preview = new QLineEdit(this);
    m_preview->setReadOnly(true);
    QFont glyphFont(QStringLiteral("Melonta"));
    glyphFont.setPointSize(60);
    m_preview->setFont(glyphFont);
    m_preview->setAccessibleName(previewLabel->text());
    m_codeLabel = new QLabel(QStringLiteral("编码："), this);
    m_grid = new CScrollWnd(this);
    m_grid->setMinimumSize(CScrollWnd::kTotalWidth + 24, 240);
    auto *hint
        = new QLabel(QStringLiteral("    编码由十六进制数字0~9，及字母A~F表示，详见帮助文件自定义键盘一章。"), this);
    hint->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(this);
    auto *save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    auto *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);

    auto *left = new QVBoxLayout;
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(modeLabel);
    modeRow->addWidget(m_modes, 1);
    left->addLayout(modeRow);
    left->addWidget(m_list, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(previewLabel);
    right->addWidget(m_preview);
    right->addWidget(m_codeLabel);
    right->addWidget(m_grid, 1);
    right->addWidget(hint);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);

    connect(m_modes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { fillCodes(); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item) {
            m_row = m_list->indexOfTopLevelItem(item);
            showSelected();
        }
    });
    connect(m_grid, &CScrollWnd::glyphPicked, this, [this](uint16_t code, bool) { assignGlyph(code); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Typed characters choose their key's row wherever the focus is.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    fillCodes();
    selectRow(0);
}

int KeyboardDialog::mode() const { return m_modes->currentIndex(); }

void KeyboardDialog::setMode(int mode) { m_modes->setCurrentIndex(mode); }

void KeyboardDialog::fillCodes()
{
    for (int i = 0; i < KeyboardMapRows::kRows; ++i)
        m_list->topLevelItem(i)->setText(
            3,
            QStringLiteral("$%1").arg(KeyboardMapRows::glyphOf(m_map, mode(), i), 4, 16, QLatin1Char('0')).toUpper());
    showSelected();
}

void KeyboardDialog::selectRow(int row)
{
    if (row < 0 || row >= KeyboardMapRows::kRows)
        return;
    m_row = row;
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    m_list->clearSelection();
    m_list->setCurrentItem(item);
    item->setSelected(true);
    m_list->scrollToItem(item);
    showSelected();
}

void KeyboardDialog::showSelected()
{
    const uint16_t glyph = KeyboardMapRows::glyphOf(m_map, mode(), m_row);
    m_codeLabel->setText(QStringLiteral("音符编码:%1").arg(glyph, 4, 16, QLatin1Char('0')).toUpper());
    m_preview->setText(glyph ? QString(QChar(glyph)) : QString());
}

void KeyboardDialog::assignGlyph(uint16_t glyph)
{
    KeyboardMapRows::setGlyph(m_map, mode(), m_row, glyph);
    m_list->topLevelItem(m_row)->setText(3, QStringLiteral("$%1").arg(glyph, 4, 16, QLatin1Char('0')).toUpper());
    showSelected();
}

void KeyboardDialog::keyPressEvent(QKeyEvent *event) { QDialog::keyPressEvent(event); }

bool KeyboardDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched != m_modes) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 126) {
            m_list->setFocus();
            selectRow(text[0].unicode() - 32);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace melonta
