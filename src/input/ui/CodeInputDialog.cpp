#include "input/ui/CodeInputDialog.h"

#include "document/UserMessages.h"
#include "input/ui/GlyphGrid.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace melonta {

uint32_t parseCodeText(const QString &text, bool *ok)
{
    uint32_t value = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        if (digit < 0) {
            if (ok)
                *ok = false;
            return 0;
        }
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    if (ok)
        *ok = true;
    return value;
}

CodeInputDialog::CodeInputDialog(std::function<void(uint16_t)> send, QWidget *parent)
    : QDialog(parent)
    , m_send(std::move(send))
{
    setWindowTitle(QStringLiteral("编码输入方式:(0~9;A~F):"));
    setAccessibleName(windowTitle());

    m_codeBox = new QLineEdit(this);
    m_codeBox->setMaxLength(kMaxDigits);
    QFont codeFont(QStringLiteral("宋体"));
    codeFont.setPointSize(20);
    m_codeBox->setFont(codeFont);
    m_codeBox->setAccessibleName(QStringLiteral("编码"));

    m_preview = new QLineEdit(this);
    m_preview->setReadOnly(true);
    m_preview->setFocusPolicy(Qt::NoFocus);
    QFont glyphFont(QStringLiteral("Melonta"));
    glyphFont.setPointSize(30);
    m_preview->setFont(glyphFont);
    m_preview->setAccessibleName(QStringLiteral("预览"));

    m_enter = new QPushButton(QStringLiteral("输入"), this);
    m_enter->setDefault(true);
    m_enter->setAutoDefault(true);
    m_clear = new QPushButton(QStringLiteral("清空"), this);
    m_clear->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setAutoDefault(false);

    m_grid = new CScrollWnd(this);
    m_grid->setMinimumSize(CScrollWnd::kTotalWidth + 24, 320);
    auto *hint = new QLabel(QStringLiteral("双击下表中的符号即可在编辑区中输入。"), this);

    auto *top = new QGridLayout;
    top->addWidget(m_codeBox, 0, 0);
    top->addWidget(m_enter, 0, 1);
    top->addWidget(m_clear, 0, 2);
    top->addWidget(cancel, 0, 3);
    top->addWidget(m_preview, 1, 0, 1, 4);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(hint);
    layout->addWidget(m_grid, 1);

    connect(m_codeBox, &QLineEdit::textChanged, this, &CodeInputDialog::codeTextChanged);
    connect(m_enter, &QPushButton::clicked, this, &CodeInputDialog::enterCode);
    connect(m_clear, &QPushButton::clicked, m_codeBox, &QLineEdit::clear);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &CScrollWnd::glyphPicked, this, &CodeInputDialog::glyphPicked);
}

void CodeInputDialog::codeTextChanged(const QString &text)
{
    bool ok = true;
    m_code = parseCodeText(text, &ok);
    if (!ok)
        UserMessages::show(QStringLiteral("数据格式错误！"));
    m_preview->setText(m_code ? QString(QChar(static_cast<char16_t>(m_code & 0xFFFF))) : QString());
}

void CodeInputDialog::enterCode()
{
    const auto code = static_cast<uint16_t>(m_code & 0xFFFF);
    if (code != 0 && m_send)
        m_send(code);
}

void CodeInputDialog::glyphPicked(uint16_t code, bool doubleClick)
{
    m_codeBox->setText(QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper());
    if (doubleClick)
        enterCode();
}

} // namespace melonta
