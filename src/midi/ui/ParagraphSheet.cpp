/*
 * Builds the paragraph properties dialog, with a layout tab for line and column spacing and a play
 * tab for channel, instrument, volume, balance, tempo and transpose, both seeded from settings
 * read from the selected cells. A field whose value is mixed across the selection starts disabled;
 * clicking it enables it and marks the page modified. On OK, applyTo collects only the pages that
 * were shown, with a write flag per field taken from its enabled state, and hands them to
 * ParagraphSettings::apply on the view's editor. run opens the dialog only when the selection is
 * not empty.
 */
#include "midi/ui/ParagraphSheet.h"

#include "document/ScoreText.h"
#include "midi/ui/InstrumentNames.h"
#include "score/CMelontaDoc.h"
#include "view/CMelontaView.h"
#include "view/editing/ScoreEditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace melonta {
namespace {

using P = ParagraphSettings;

QComboBox *makeList(const QStringList &entries, int current, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems(entries);
    // A stored value outside the list is clamped to the nearest entry: 200 on the 128 instruments
    // shows entry 127.
    box->setCurrentIndex(std::clamp(current, 0, static_cast<int>(entries.size()) - 1));
    return box;
}

QSpinBox *makeNumber(int minimum, int maximum, int value, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    // The range is set first, so QSpinBox clamps the seeded value into it.
    spin->setValue(value);
    return spin;
}

// A labelled row whose field is named by its label for assistive technology.
void addRow(QFormLayout *form, const QString &label, QWidget *field)
{
    field->setAccessibleName(label);
    form->addRow(label, field);
}

} // namespace

// --- ParagraphPage -------------------------------------------------------------------------------

void ParagraphPage::markModified()
{
    m_modified = true;
    emit changed();
}

void ParagraphPage::showEvent(QShowEvent *event)
{
    // Set when the tab is shown; applyTo uses it to skip pages that were never opened.
    m_opened = true;
    QWidget::showEvent(event);
}

bool ParagraphPage::enableControlAt(const QPoint &point)
{
    // Scans in m_clickOrder and enables only the first disabled control under the point; enabled
    // controls receive their own clicks.
    for (QWidget *control : m_clickOrder) {
        if (control->isEnabled())
            continue;
        // The control's rectangle is mapped into page coordinates to match the event position.
        const QRect rect(control->mapTo(this, QPoint(0, 0)), control->size());
        if (rect.contains(point)) {
            control->setEnabled(true);
            markModified();
            // Lets the page reapply its own rules. On the layout page, a value field whose preset
            // is not the fixed one is disabled again right away, although the page stays marked.
            afterEnabling();
            return true;
        }
    }
    return false;
}

void ParagraphPage::mousePressEvent(QMouseEvent *event)
{
    // Clicks on disabled controls reach the page: a click enables the
    // control it falls on, which marks its value as no longer mixed.
    if (event->button() == Qt::LeftButton && enableControlAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    // Any other click goes to the base class.
    QWidget::mousePressEvent(event);
}

// --- LayoutPage ----------------------------------------------------------------------------------

LayoutPage::LayoutPage(const ParagraphSettings &v, QWidget *parent)
    : ParagraphPage(parent)
{
    setAccessibleName(QStringLiteral("版面设置"));
    auto *lineGroup = new QGroupBox(QStringLiteral("行间距设置:"), this);
    auto *lineForm = new QFormLayout(lineGroup);
    // The list index is stored as the preset value.
    m_linePreset = makeList({QStringLiteral("单倍行距"), QStringLiteral("1.2倍行距"), QStringLiteral("1.5倍行距"),
                             QStringLiteral(" 2 倍行距"), QStringLiteral("固定数值")},
                            v.layout[P::LinePreset], lineGroup);
    m_lineValue = makeNumber(1, 100, v.layout[P::LineValue], lineGroup);
    addRow(lineForm, QStringLiteral("行间距:"), m_linePreset);
    addRow(lineForm, QStringLiteral("设置值(mm):"), m_lineValue);

    auto *columnGroup = new QGroupBox(QStringLiteral("列间距设置:"), this);
    auto *columnForm = new QFormLayout(columnGroup);
    m_columnPreset = makeList({QStringLiteral("自动计算"), QStringLiteral("与上行对齐"), QStringLiteral("固定数值")},
                              v.layout[P::ColumnPreset], columnGroup);
    m_columnValue = makeNumber(0, 100, v.layout[P::ColumnValue], columnGroup);
    addRow(columnForm, QStringLiteral("列间距:"), m_columnPreset);
    addRow(columnForm, QStringLiteral("设置值(mm):"), m_columnValue);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lineGroup);
    layout->addWidget(columnGroup);
    layout->addStretch();

    m_linePreset->setEnabled(!v.layoutMixed[P::LinePreset]);
    m_columnPreset->setEnabled(!v.layoutMixed[P::ColumnPreset]);
    // A value field starts enabled only if its value is shared and its preset is the fixed one.
    m_lineValue->setEnabled(!v.layoutMixed[P::LineValue] && m_linePreset->currentIndex() == P::kLinePresetFixed);
    m_columnValue->setEnabled(!v.layoutMixed[P::ColumnValue]
                              && m_columnPreset->currentIndex() == P::kColumnPresetFixed);
    // Decides which disabled control a click enables when their rectangles overlap.
    m_clickOrder = {m_linePreset, m_lineValue, m_columnPreset, m_columnValue};

    const auto listChosen = [this] {
        // The value fields are updated before changed is emitted. activated fires only on a user's
        // choice, so seeding the lists does not mark the page.
        applyValueRules();
        markModified();
    };
    connect(m_linePreset, &QComboBox::activated, this, listChosen);
    connect(m_columnPreset, &QComboBox::activated, this, listChosen);
    // Connected after the values are set, so the seeding setValue calls do not mark the page.
    connect(m_lineValue, &QSpinBox::valueChanged, this, [this] { markModified(); });
    connect(m_columnValue, &QSpinBox::valueChanged, this, [this] { markModified(); });
}

void LayoutPage::applyValueRules()
{
    // The enabled state here follows the preset alone, so choosing the fixed preset also enables a
    // value field that started out mixed.
    m_lineValue->setEnabled(m_linePreset->currentIndex() == P::kLinePresetFixed);
    m_columnValue->setEnabled(m_columnPreset->currentIndex() == P::kColumnPresetFixed);
}

void LayoutPage::afterEnabling() { applyValueRules(); }

void LayoutPage::collect(ParagraphSettings &v, std::array<bool, P::LayoutFieldCount> &write) const
{
    // Written in the same order as the write flags below, so flag f gates value f.
    v.layout
        = {m_linePreset->currentIndex(), m_lineValue->value(), m_columnPreset->currentIndex(), m_columnValue->value()};
    // A disabled field, either still mixed or a value under a preset that is not fixed, gets a
    // false flag.
    write = {m_linePreset->isEnabled(), m_lineValue->isEnabled(), m_columnPreset->isEnabled(),
             m_columnValue->isEnabled()};
}

// --- PlayPage ------------------------------------------------------------------------------------

PlayPage::PlayPage(const ParagraphSettings &v, QWidget *parent)
    : ParagraphPage(parent)
{
    setAccessibleName(QStringLiteral("播放设置"));
    auto *group = new QGroupBox(QStringLiteral("MIDI设置:"), this);
    auto *form = new QFormLayout(group);
    QStringList channels;
    for (int c = 0; c < 16; ++c)
        channels << QStringLiteral("通道 %1").arg(c);
    QStringList programs;
    // The list index equals the program number, because the entries run from 0 to 127 in order.
    for (int p = 0; p < 128; ++p)
        programs << QStringLiteral("%1 %2").arg(p).arg(instrumentName(p));
    m_channel = makeList(channels, v.play[P::Channel], group);
    m_program = makeList(programs, v.play[P::Program], group);
    m_volume = makeNumber(0, 127, v.play[P::Volume], group);
    m_balance = makeNumber(0, 127, v.play[P::Balance], group);
    m_tempo = makeNumber(P::kMinTempo, P::kMaxTempo, v.play[P::Tempo], group);
    m_transpose = makeNumber(-P::kMaxTranspose, P::kMaxTranspose, v.play[P::Transpose], group);
    addRow(form, QStringLiteral("通道选择:"), m_channel);
    addRow(form, QStringLiteral("乐器选择:"), m_program);
    addRow(form, QStringLiteral("音量大小:"), m_volume);
    addRow(form, QStringLiteral("音量平衡:"), m_balance);
    addRow(form, QStringLiteral("播放速度:"), m_tempo);
    addRow(form, QStringLiteral("移调:"), m_transpose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();

    const std::array<QWidget *, P::PlayFieldCount> fields
        = {m_channel, m_program, m_volume, m_balance, m_tempo, m_transpose};
    // Field f is disabled when playMixed[f] is set, so the array lists the controls in the order
    // of the play settings.
    for (int f = 0; f < P::PlayFieldCount; ++f)
        fields[static_cast<size_t>(f)]->setEnabled(!v.playMixed[static_cast<size_t>(f)]);
    m_clickOrder = {m_program, m_transpose, m_balance, m_tempo, m_channel, m_volume};
    for (QComboBox *list : {m_channel, m_program})
        connect(list, &QComboBox::activated, this, [this] { markModified(); });
    for (QSpinBox *spin : {m_volume, m_balance, m_tempo, m_transpose})
        connect(spin, &QSpinBox::valueChanged, this, [this] { markModified(); });
}

void PlayPage::collect(ParagraphSettings &v, std::array<bool, P::PlayFieldCount> &write) const
{
    // Same order as the write flags that follow.
    v.play = {m_channel->currentIndex(), m_program->currentIndex(), m_volume->value(),
              m_balance->value(),        m_tempo->value(),          m_transpose->value()};
    write = {m_channel->isEnabled(), m_program->isEnabled(), m_volume->isEnabled(),
             m_balance->isEnabled(), m_tempo->isEnabled(),   m_transpose->isEnabled()};
}

// --- ParagraphSheet ------------------------------------------------------------------------------

ParagraphSheet::ParagraphSheet(const ParagraphSettings &values, QWidget *parent)
    : QDialog(parent)
    , m_values(values)
{
    setObjectName(QStringLiteral("paragraphSheet"));
    setWindowTitle(QStringLiteral("段落属性:"));
    setAccessibleName(windowTitle());
    // Both pages are seeded from the same values; m_values keeps the originals for applyTo.
    m_tabs = new QTabWidget(this);
    m_layout = new LayoutPage(values, m_tabs);
    m_play = new PlayPage(values, m_tabs);
    m_tabs->addTab(m_layout, QStringLiteral("版面设置"));
    m_tabs->addTab(m_play, QStringLiteral("播放设置"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

void ParagraphSheet::applyTo(CMelontaView &view) const
{
    // Starts from the values that were read, so a page never opened contributes its original
    // values, and its write flags stay false.
    ParagraphSettings values = m_values;
    std::array<bool, P::LayoutFieldCount> writeLayout{};
    std::array<bool, P::PlayFieldCount> writePlay{};
    // A page the user never opened writes nothing.
    if (m_layout->opened())
        m_layout->collect(values, writeLayout);
    if (m_play->opened())
        m_play->collect(values, writePlay);
    values.apply(view.editor(), writeLayout, writePlay);
}

bool ParagraphSheet::canRun(const CMelontaView &view)
{
    const ScoreText &text = view.document()->text();
    // Caret equal to anchor means there is no selection, so there are no cells to read.
    return text.caret() != text.anchor();
}

void ParagraphSheet::run(CMelontaView &view, QWidget *parent)
{
    if (!canRun(view))
        return;
    // The settings come from the selected cells. exec is modal, and the changes are applied only
    // when the user accepts.
    ParagraphSheet sheet(ParagraphSettings::read(view.document()->text().selectedCells()), parent);
    if (sheet.exec() == QDialog::Accepted)
        sheet.applyTo(view);
}

} // namespace melonta
