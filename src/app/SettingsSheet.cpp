#include "app/SettingsSheet.h"

#include "app/AppServices.h"
#include "app/AppSettings.h"
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/ConfigDatabase.h"
#include "app/FontChoice.h"
#include "controls/CommandIds.h"
#include "document/UserMessages.h"
#include "input/InputState.h"
#include "parts/ui/CSbFontDialog.h"
#include "view/CMelontaView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace melonta {

namespace {

namespace Id {
constexpr int LineSpacing = 1038;
constexpr int LineValue = 1049;
constexpr int ShowCR = 1056;
constexpr int ShowDiv = 1064;
constexpr int ShowRuler = 1065;
constexpr int ShowGrid = 1094;
constexpr int GridSize = 1090;
constexpr int ShowGuide = 1066;
constexpr int AutoSave = 1095;
constexpr int SaveTime = 1091;
constexpr int InputStyle = 1206;
constexpr int PartNoteFace = 1046;
constexpr int PartTextFace = 1047;
constexpr int PartNoteButton = 1034;
constexpr int PartTextButton = 1032;
constexpr int Restore = 1043;
constexpr int NoteEditFace = 1044;
constexpr int TextEditFace = 1045;
} // namespace Id

enum FontSlot { NoteEdit, TextEdit, PartNote, PartText };

template <typename W> W *named(W *widget, int id, const QString &name)
{
    widget->setObjectName(QStringLiteral("settings%1").arg(id));
    widget->setAccessibleName(name);
    widget->setProperty("controlId", id);
    return widget;
}

QSpinBox *numberBox(QWidget *parent, int id, const QString &name)
{
    auto *box = named(new QSpinBox(parent), id, name);
    box->setRange(1, 100); // the spin buttons' range; the boxes' own ranges are checked on OK
    return box;
}

QPushButton *arrowButton(QWidget *parent, const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setEnabled(false);
    return button;
}

} // namespace

// --- font list page -----------------------------------------------------------------------

FontListPage::FontListPage(AppSettings &settings, const QStringList &installedFaces, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("fontListPage"));
    m_left = new QListWidget(this);
    m_left->setObjectName(QStringLiteral("fontList"));
    m_left->setAccessibleName(QStringLiteral("字体列表"));
    m_right = new QListWidget(this);
    m_right->setObjectName(QStringLiteral("availableFonts"));
    m_right->setAccessibleName(QStringLiteral("可用字体"));
    m_add = arrowButton(this, QStringLiteral("<<"), QStringLiteral("fontAdd"));
    m_remove = arrowButton(this, QStringLiteral(">>"), QStringLiteral("fontRemove"));
    m_up = arrowButton(this, QStringLiteral("▲"), QStringLiteral("fontUp"));
    m_down = arrowButton(this, QStringLiteral("▼"), QStringLiteral("fontDown"));

    QStringList faces = installedFaces;
    faces.sort();
    m_right->addItems(faces);
    m_settings.fillFontControl(m_left);

    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {m_add, m_remove, m_up, m_down})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("字体列表"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("可用字体"), this), 0, 2);
    grid->addWidget(m_left, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(m_right, 1, 2);

    connect(m_right, &QListWidget::currentRowChanged, this, &FontListPage::followRightSelection);
    connect(m_left, &QListWidget::currentRowChanged, this, &FontListPage::followLeftSelection);
    connect(m_add, &QPushButton::clicked, this, &FontListPage::addSelected);
    connect(m_remove, &QPushButton::clicked, this, &FontListPage::removeSelected);
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelected(1); });
}

void FontListPage::followRightSelection()
{
    const QListWidgetItem *item = m_right->currentItem();
    m_add->setEnabled(item && m_left->findItems(item->text(), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty());
}

void FontListPage::followLeftSelection()
{
    const int row = m_left->currentRow();
    const bool selected = row >= 0 && m_left->currentItem() && m_left->currentItem()->isSelected();
    m_remove->setEnabled(selected);
    m_up->setEnabled(selected && row > 0);
    m_down->setEnabled(selected && row < m_left->count() - 1);
}

void FontListPage::addSelected()
{
    const QListWidgetItem *item = m_right->currentItem();
    if (!item || !m_left->findItems(item->text(), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        return;
    m_left->addItem(item->text());
    m_add->setEnabled(false);
    followLeftSelection();
}

void FontListPage::removeSelected()
{
    const int row = m_left->currentRow();
    if (row < 0)
        return;
    delete m_left->takeItem(row);
    m_left->clearSelection();
    m_left->setCurrentRow(-1);
    m_remove->setEnabled(false);
    m_up->setEnabled(false);
    m_down->setEnabled(false);
    followRightSelection();
}

void FontListPage::moveSelected(int step)
{
    const int row = m_left->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_left->count())
        return;
    QListWidgetItem *item = m_left->takeItem(row);
    m_left->insertItem(target, item);
    m_left->setCurrentRow(target);
    followLeftSelection();
}

void FontListPage::apply() { m_settings.saveFontList(m_left); }

// --- edit settings page -------------------------------------------------------------------

EditPropPage::EditPropPage(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_fonts{settings.noteEditFont(), settings.textEditFont(), settings.defaultPartNoteFont(),
              settings.defaultPartTextFont()}
{
    setObjectName(QStringLiteral("editPropPage"));

    auto *spacing = new QGroupBox(QStringLiteral("行间距设置:"), this);
    m_lineSpacing = named(new QComboBox(spacing), Id::LineSpacing, QStringLiteral("行间距:"));
    m_lineSpacing->addItems({QStringLiteral("单倍行距"), QStringLiteral("1.2倍行距"), QStringLiteral("1.5倍行距"),
                             QStringLiteral(" 2 倍行距"), QStringLiteral("固定数值")});
    m_lineValue = numberBox(spacing, Id::LineValue, QStringLiteral("设置值(mm):"));
    auto *spacingGrid = new QGridLayout(spacing);
    spacingGrid->addWidget(new QLabel(QStringLiteral("行间距:"), spacing), 0, 0);
    spacingGrid->addWidget(m_lineSpacing, 0, 1);
    spacingGrid->addWidget(new QLabel(QStringLiteral("设置值(mm):"), spacing), 0, 2);
    spacingGrid->addWidget(m_lineValue, 0, 3);

    auto *helper = new QGroupBox(QStringLiteral("编辑助手"), this);
    m_showCR = named(new QCheckBox(QStringLiteral("显示回车符"), helper), Id::ShowCR, QStringLiteral("显示回车符"));
    m_showDiv = named(new QCheckBox(QStringLiteral("显示页边距"), helper), Id::ShowDiv, QStringLiteral("显示页边距"));
    m_showRuler = named(new QCheckBox(QStringLiteral("显示标尺(下次启动生效)"), helper), Id::ShowRuler,
                        QStringLiteral("显示标尺(下次启动生效)"));
    m_showGrid
        = named(new QCheckBox(QStringLiteral("显示网格(mm):"), helper), Id::ShowGrid, QStringLiteral("显示网格(mm):"));
    m_gridSize = numberBox(helper, Id::GridSize, QStringLiteral("网格间距"));
    m_showGuide = named(new QCheckBox(QStringLiteral("显示简谱生成向导"), helper), Id::ShowGuide,
                        QStringLiteral("显示简谱生成向导"));
    m_autoSave = named(new QCheckBox(QStringLiteral("定时存盘(分钟):"), helper), Id::AutoSave,
                       QStringLiteral("定时存盘(分钟):"));
    m_saveTime = numberBox(helper, Id::SaveTime, QStringLiteral("存盘间隔(分钟)"));
    m_inputStyle = named(new QComboBox(helper), Id::InputStyle, QStringLiteral("输入风格"));
    m_inputStyle->addItems({QStringLiteral("默认风格"), QStringLiteral("默认风格(偏小)"), QStringLiteral("其它风格1"),
                            QStringLiteral("其它风格2"), QStringLiteral("其它风格3")});
    m_inputStyle->hide();
    auto *helperGrid = new QGridLayout(helper);
    helperGrid->addWidget(m_showCR, 0, 0);
    helperGrid->addWidget(m_showDiv, 0, 1);
    helperGrid->addWidget(m_showRuler, 1, 0, 1, 2);
    helperGrid->addWidget(m_showGrid, 2, 0);
    helperGrid->addWidget(m_gridSize, 2, 1);
    helperGrid->addWidget(m_showGuide, 3, 0, 1, 2);
    helperGrid->addWidget(m_autoSave, 4, 0);
    helperGrid->addWidget(m_saveTime, 4, 1);

    auto *fonts = new QGroupBox(QStringLiteral("缺省字体设置"), this);
    m_partNoteFace = named(new QLabel(fonts), Id::PartNoteFace, QStringLiteral("部件音符字体"));
    m_partTextFace = named(new QLabel(fonts), Id::PartTextFace, QStringLiteral("部件文本字体"));
    m_noteEditFace = named(new QLabel(this), Id::NoteEditFace, QStringLiteral("音符编辑字体"));
    m_textEditFace = named(new QLabel(this), Id::TextEditFace, QStringLiteral("文本编辑字体"));
    m_noteEditFace->hide();
    m_textEditFace->hide();
    auto *noteButton = named(new QPushButton(QStringLiteral("..."), fonts), Id::PartNoteButton, QStringLiteral("..."));
    noteButton->setAccessibleDescription(QStringLiteral("部件音符字体:"));
    auto *textButton = named(new QPushButton(QStringLiteral("..."), fonts), Id::PartTextButton, QStringLiteral("..."));
    textButton->setAccessibleDescription(QStringLiteral("部件文本字体:"));
    auto *fontGrid = new QGridLayout(fonts);
    fontGrid->addWidget(new QLabel(QStringLiteral("部件音符字体:"), fonts), 0, 0);
    fontGrid->addWidget(m_partNoteFace, 0, 1);
    fontGrid->addWidget(noteButton, 0, 2);
    fontGrid->addWidget(new QLabel(QStringLiteral("部件文本字体:"), fonts), 1, 0);
    fontGrid->addWidget(m_partTextFace, 1, 1);
    fontGrid->addWidget(textButton, 1, 2);

    auto *restore
        = named(new QPushButton(QStringLiteral("恢复默认值(&R)"), this), Id::Restore, QStringLiteral("恢复默认值(R)"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(spacing);
    layout->addWidget(helper);
    layout->addWidget(fonts);
    layout->addWidget(restore, 0, Qt::AlignRight);

    connect(m_lineSpacing, &QComboBox::currentIndexChanged, this, &EditPropPage::followSwitches);
    connect(m_showGrid, &QCheckBox::toggled, this, &EditPropPage::followSwitches);
    connect(m_autoSave, &QCheckBox::toggled, this, &EditPropPage::followSwitches);
    connect(noteButton, &QPushButton::clicked, this, [this] { choosePartFont(true); });
    connect(textButton, &QPushButton::clicked, this, [this] { choosePartFont(false); });
    connect(restore, &QPushButton::clicked, this, &EditPropPage::restoreDefaults);

    showSettings();
}

QWidget *EditPropPage::control(int id) const
{
    for (QWidget *w : findChildren<QWidget *>())
        if (w->property("controlId").toInt() == id)
            return w;
    return nullptr;
}

void EditPropPage::showSettings()
{
    m_lineSpacing->setCurrentIndex(m_settings.rowCellType());
    m_inputStyle->setCurrentIndex(m_settings.inputStyleX());
    m_lineValue->setValue(m_settings.rowCellNum());
    m_gridSize->setValue(m_settings.gridSize());
    m_saveTime->setValue(m_settings.saveTime());
    m_showCR->setChecked(m_settings.showCR() != 0);
    m_showDiv->setChecked(m_settings.showDiv() != 0);
    m_showRuler->setChecked(m_settings.showRuler() != 0);
    m_showGrid->setChecked(m_settings.showGrid() != 0);
    m_showGuide->setChecked(m_settings.showGuide() != 0);
    m_autoSave->setChecked(m_settings.autoSave() != 0);
    m_partNoteFace->setText(m_fonts[PartNote].faceName());
    m_partTextFace->setText(m_fonts[PartText].faceName());
    m_noteEditFace->setText(m_fonts[NoteEdit].faceName());
    m_textEditFace->setText(m_fonts[TextEdit].faceName());
    followSwitches();
}

void EditPropPage::followSwitches()
{
    m_lineValue->setEnabled(m_lineSpacing->currentIndex() == kFixedSpacingEntry);
    m_gridSize->setEnabled(m_showGrid->isChecked());
    m_saveTime->setEnabled(m_autoSave->isChecked());
}

void EditPropPage::choosePartFont(bool note)
{
    const FontSlot slot = note ? PartNote : PartText;
    if (note) {
        // Note fonts come from the notation faces only, so they get the
        // note-font dialog rather than the general font chooser.
        CSbFontDialog dialog(m_fonts[slot], this);
        if (dialog.exec() == QDialog::Accepted) {
            m_fonts[slot] = dialog.font();
            m_partNoteFace->setText(m_fonts[slot].faceName());
        }
        return;
    }
    if (const auto font = chooseFont(this, m_fonts[slot], QStringLiteral("字体"))) {
        m_fonts[slot] = *font;
        (note ? m_partNoteFace : m_partTextFace)->setText(font->faceName());
    }
}

void EditPropPage::restoreDefaults()
{
    m_fonts[NoteEdit] = m_settings.builtInNoteFont();
    m_fonts[PartNote] = m_settings.builtInNoteFont();
    m_fonts[TextEdit] = m_settings.builtInTextFont();
    m_fonts[PartText] = m_settings.builtInTextFont();
    m_settings.restoreLineSpacingDefaults();
    m_settings.setShowCR(1);
    m_settings.setShowDiv(1);
    m_settings.setShowRuler(1);
    m_settings.setShowGrid(1);
    m_settings.setShowGuide(1);
    m_settings.setGridSize(10);
    showSettings();
}

bool EditPropPage::validate()
{
    const struct {
        QSpinBox *box;
        int low;
        int high;
    } ranges[] = {{m_lineValue, 1, 100}, {m_gridSize, 1, 100}, {m_saveTime, 3, 100}};
    for (const auto &r : ranges) {
        const int value = r.box->value();
        if (value < r.low || value > r.high) {
            UserMessages::show(QStringLiteral("请输入介于 %1 和 %2 之间的整数。").arg(r.low).arg(r.high));
            r.box->setFocus();
            r.box->selectAll();
            return false;
        }
    }
    return true;
}

void EditPropPage::apply()
{
    m_settings.setNoteEditFont(m_fonts[NoteEdit]);
    m_settings.setTextEditFont(m_fonts[TextEdit]);
    m_settings.setDefaultPartNoteFont(m_fonts[PartNote]);
    m_settings.setDefaultPartTextFont(m_fonts[PartText]);
    m_settings.saveFonts();
    m_settings.setInputStyleX(m_inputStyle->currentIndex());
    m_settings.setRowCellType(m_lineSpacing->currentIndex());
    m_settings.setRowCellNum(m_lineValue->value());
    m_settings.setShowCR(m_showCR->isChecked() ? 1 : 0);
    m_settings.setShowDiv(m_showDiv->isChecked() ? 1 : 0);
    m_settings.setShowRuler(m_showRuler->isChecked() ? 1 : 0);
    m_settings.setShowGrid(m_showGrid->isChecked() ? 1 : 0);
    m_settings.setGridSize(m_gridSize->value());
    m_settings.setShowGuide(m_showGuide->isChecked() ? 1 : 0);
    m_settings.setAutoSave(m_autoSave->isChecked() ? 1 : 0);
    m_settings.setSaveTime(m_saveTime->value());
}

// --- the sheet --------------------------------------------------------------------------------

SettingsSheet::SettingsSheet(AppSettings &settings, Page page, const QStringList &installedFaces, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("settingsSheet"));
    setWindowTitle(QStringLiteral("系统设置:"));
    setAccessibleName(windowTitle());
    m_tabs = new QTabWidget(this);
    m_fontPage = new melonta::FontListPage(
        settings, installedFaces.isEmpty() ? QFontDatabase::families() : installedFaces, m_tabs);
    m_editPage = new EditPropPage(settings, m_tabs);
    m_tabs->addTab(m_fontPage, QStringLiteral("字体设置"));
    m_tabs->addTab(m_editPage, QStringLiteral("编辑设置"));
    m_tabs->setCurrentIndex(page);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("sheetOk"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("sheetCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

void SettingsSheet::accept()
{
    // A value out of range keeps the sheet open before anything is stored.
    if (!m_editPage->validate()) {
        m_tabs->setCurrentWidget(m_editPage);
        return;
    }
    m_fontPage->apply();
    m_editPage->apply();
    QDialog::accept();
}

bool SettingsSheet::run(CMainFrame &frame, Page page)
{
    SettingsSheet sheet(AppSettings::instance(), page, {}, &frame);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    refreshAfterOk(frame);
    return true;
}

void SettingsSheet::refreshAfterOk(CMainFrame &frame)
{
    AppSettings &settings = AppSettings::instance();

    // The text-font box lists the font list again; the text format takes
    // its first face and keeps its size and style.
    if (QComboBox *textFonts = frame.formatBox(cmd::TextFontBox)) {
        settings.fillFontControl(textFonts);
        if (textFonts->count() > 0) {
            textFonts->setCurrentIndex(0);
            InputState &input = frame.inputState();
            LogFont format = input.textFormat();
            format.setFaceName(textFonts->itemText(0));
            input.setTextFormat(format);
        }
    }
    loadKeyboardMap(frame.keyTranslationTable(), ConfigDatabase::instance());
    CMelontaView::setOptions(ViewOptions{settings.showDiv() != 0, settings.showGrid() != 0, settings.gridSize()});

    // Every score takes the line spacing of the settings (replacing what
    // the paragraph sheet set), as one undo step.
    for (CChildFrame *child : frame.childFrames()) {
        child->view()->editCommands().applyLineSpacingToAll(settings.rowCellType(), settings.rowCellNum());
        child->view()->viewport()->update();
    }
    frame.updateActions();
}

} // namespace melonta
