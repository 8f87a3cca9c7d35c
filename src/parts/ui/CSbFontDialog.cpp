#include "parts/ui/CSbFontDialog.h"

#include "document/FontMapping.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

namespace melonta {

namespace {

constexpr int kBold = 700;

// Style entries: regular, italic, bold, bold italic.
int styleEntryOf(const LogFont &font) { return (font.weight >= kBold ? 2 : 0) + (font.italic ? 1 : 0); }

int pointsOf(const LogFont &font)
{
    const int units = std::abs(font.height);
    return units == 0 ? 12 : static_cast<int>(std::lround(units * 72.0 / 96.0));
}

} // namespace

CSbFontDialog::CSbFontDialog(const LogFont &font, QWidget *parent)
    : QDialog(parent)
    , m_start(font)
{
    setWindowTitle(QStringLiteral("音符字体设置"));
    setAccessibleName(windowTitle());

    m_faces = new QComboBox(this);
    m_faces->addItems({QStringLiteral("简谱字体"), QStringLiteral("简谱字体(紧凑)"), QStringLiteral("简谱字体(密集)")});
    m_faces->setCurrentIndex(faceEntryOf(font.faceName()));
    m_faces->setAccessibleName(QStringLiteral("字体"));

    m_style = new QComboBox(this);
    m_style->addItems(
        {QStringLiteral("常规"), QStringLiteral("斜体"), QStringLiteral("粗体"), QStringLiteral("粗斜体")});
    m_style->setCurrentIndex(styleEntryOf(font));
    m_style->setAccessibleName(QStringLiteral("字形"));

    m_size = new QSpinBox(this);
    m_size->setRange(1, 500);
    m_size->setValue(pointsOf(font));
    m_size->setAccessibleName(QStringLiteral("大小"));

    auto *effects = new QGroupBox(QStringLiteral("效果"), this);
    m_strikeOut = new QCheckBox(QStringLiteral("删除线"), effects);
    m_strikeOut->setChecked(font.strikeOut != 0);
    m_underline = new QCheckBox(QStringLiteral("下划线"), effects);
    m_underline->setChecked(font.underline != 0);
    auto *effectsLayout = new QHBoxLayout(effects);
    effectsLayout->addWidget(m_strikeOut);
    effectsLayout->addWidget(m_underline);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("字体:"), m_faces);
    form->addRow(QStringLiteral("字形:"), m_style);
    form->addRow(QStringLiteral("大小:"), m_size);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(effects);
    layout->addWidget(buttons);
}

int CSbFontDialog::faceEntryOf(const QString &face)
{
    if (face.size() < 8)
        return 0;
    const char16_t digit = face.at(7).unicode();
    return digit >= u'0' && digit <= u'2' ? digit - u'0' : -1;
}

QString CSbFontDialog::faceOfEntry(int entry)
{
    return entry <= 0 ? QStringLiteral("Melonta") : QStringLiteral("Melonta%1").arg(entry);
}

LogFont CSbFontDialog::font() const
{
    LogFont result = m_start;
    // Untouched controls keep the record's own values (a weight of 500, a
    // size between two points).
    if (m_size->value() != pointsOf(m_start)) {
        result.height = -pointsToUnits(m_size->value());
        result.width = 0;
    }
    const int style = m_style->currentIndex();
    if (style != styleEntryOf(m_start)) {
        result.weight = style >= 2 ? kBold : 400;
        result.italic = (style % 2) ? 1 : 0;
    }
    result.strikeOut = m_strikeOut->isChecked() ? 1 : 0;
    result.underline = m_underline->isChecked() ? 1 : 0;
    // Without a chosen entry the face stays as it was.
    if (m_faces->currentIndex() >= 0)
        result.setFaceName(faceOfEntry(m_faces->currentIndex()));
    return result;
}

} // namespace melonta
