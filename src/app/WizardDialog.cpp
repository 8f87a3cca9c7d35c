/*
 * Builds the new-score wizard dialog and applies its answers to a score nobody has touched yet.
 * The constructor lays out five groups of fields; named() tags each field with an object name, an
 * accessible name and a controlId property, which control() searches for. Values move between the
 * widgets and a WizardChoices value only through showFields() and readFields(). Paper and
 * orientation changes read the fields, let WizardChoices adjust them, and show the result again.
 * Font buttons store their choice in AppSettings at once, not on OK. offerFor() opens the dialog
 * after a timer, and applyTo() writes the accepted choices into the score's document.
 */
#include "app/WizardDialog.h"

#include "app/AppSettings.h"
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/FontChoice.h"
#include "document/FontMapping.h"
#include "parts/NoteAnchoring.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"
#include "view/CMelontaView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace melonta {

namespace {

// Ids of the dialog's fields.
namespace Id {
// control() returns the first widget carrying an id, so each field needs its own value.
constexpr int Title = 1109;
constexpr int Subtitle = 1110;
constexpr int Composer = 1111;
constexpr int Lyricist = 1112;
constexpr int Accidental = 1120;
constexpr int KeyNote = 1116;
constexpr int Time = 1115;
constexpr int NoteValue = 1117;
constexpr int Tempo = 1210;
constexpr int Description = 1011;
constexpr int Paper = 1119;
constexpr int Portrait = 2008;
constexpr int Landscape = 2011;
constexpr int Width = 1118;
constexpr int Height = 1074;
constexpr int Left = 1021;
constexpr int Top = 1107;
constexpr int Right = 1022;
constexpr int Bottom = 1108;
constexpr int PageNumber = 1124;
constexpr int PageFormat = 1125;
constexpr int DontShow = 1066;
// Font buttons take FirstFontButton plus their slot, e.g. slot 2 gets 5402.
constexpr int FirstFontButton = 5400;
} // namespace Id

// Only the first offerFor() of a run waits kFirstWizardDelayMs; later offers open at once.
bool g_firstWizardOfRun = true;

template <typename W> W *named(W *widget, int id, const QString &name)
{
    // For example, id 1109 gives the object name "wizard1109".
    widget->setObjectName(QStringLiteral("wizard%1").arg(id));
    widget->setAccessibleName(name);
    widget->setProperty("controlId", id);
    return widget;
}

QLineEdit *lineEdit(QWidget *parent, int id, const QString &name) { return named(new QLineEdit(parent), id, name); }

QComboBox *list(QWidget *parent, int id, const QString &name, const QStringList &entries)
{
    auto *box = named(new QComboBox(parent), id, name);
    box->addItems(entries);
    return box;
}

QSpinBox *number(QWidget *parent, int id, const QString &name)
{
    auto *box = named(new QSpinBox(parent), id, name);
    // QSpinBox clamps setValue() to this range, so a larger value from WizardChoices shows as
    // kMaxMillimetres.
    box->setRange(0, WizardChoices::kMaxMillimetres);
    return box;
}

QLabel *label(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

} // namespace

WizardDialog::WizardDialog(AppSettings &settings, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("wizardDialog"));
    setWindowTitle(QStringLiteral("简谱生成向导："));
    setAccessibleName(windowTitle());

    // Song information.
    auto *song = new QGroupBox(QStringLiteral("歌曲信息:"), this);
    m_title = lineEdit(song, Id::Title, QStringLiteral("标题:"));
    m_subtitle = lineEdit(song, Id::Subtitle, QStringLiteral("副标题:"));
    m_lyricist = lineEdit(song, Id::Lyricist, QStringLiteral("作词:"));
    m_composer = lineEdit(song, Id::Composer, QStringLiteral("作曲:"));
    auto *songGrid = new QGridLayout(song);
    // Fonts by slot: 0 title, 1 subtitle, 2 composer, 3 lyricist, 4 description, 5 page number.
    const struct {
        const char16_t *text;
        QWidget *field;
        int slot;
    } songRows[] = {{u"标题:", m_title, WizardFont::Title},
                    {u"副标题:", m_subtitle, WizardFont::Subtitle},
                    {u"作词:", m_lyricist, WizardFont::Lyricist},
                    {u"作曲:", m_composer, WizardFont::Composer}};
    // All font buttons are made here, including those for the description and the page number,
    // which are placed later in their own groups. The slot is captured by value for chooseFont().
    for (int slot = 0; slot < WizardFont::Count; ++slot) {
        auto *button
            = named(new QPushButton(QStringLiteral("字体"), this), Id::FirstFontButton + slot, QStringLiteral("字体"));
        connect(button, &QPushButton::clicked, this, [this, slot] { chooseFont(slot); });
        m_fontButtons[static_cast<size_t>(slot)] = button;
    }
    int row = 0;
    // The table order sets the grid rows, so lyricist comes before composer even though their slot
    // numbers run the other way.
    for (const auto &r : songRows) {
        songGrid->addWidget(label(QString::fromUtf16(r.text), r.field), row, 0);
        songGrid->addWidget(r.field, row, 1);
        songGrid->addWidget(m_fontButtons[static_cast<size_t>(r.slot)], row, 2);
        m_fontButtons[static_cast<size_t>(r.slot)]->setAccessibleDescription(QString::fromUtf16(r.text));
        ++row;
    }

    // Performance.
    auto *play = new QGroupBox(QStringLiteral("演奏信息："), this);
    m_accidental = list(play, Id::Accidental, QStringLiteral("调号：1="), WizardChoices::accidentals());
    m_keyNote = list(play, Id::KeyNote, QStringLiteral("调"), WizardChoices::keyNotes());
    m_time = list(play, Id::Time, QStringLiteral("节拍："), WizardChoices::timeSignatures());
    m_noteValue = named(new QComboBox(play), Id::NoteValue, QStringLiteral("速度:"));
    LogFont noteFont = LogFont::notationDefault();
    noteFont.height = -pointsToUnits(10);
    const QFont glyphFont = toQFont(noteFont);
    for (char16_t glyph : WizardChoices::noteValueGlyphs()) {
        m_noteValue->addItem(QString(QChar(glyph)));
        // The glyph font is set on each item and on the box itself, so the closed box also shows
        // the glyph.
        m_noteValue->setItemData(m_noteValue->count() - 1, glyphFont, Qt::FontRole);
    }
    m_noteValue->setFont(glyphFont);
    m_tempo = lineEdit(play, Id::Tempo, QStringLiteral("="));
    m_description = lineEdit(play, Id::Description, QStringLiteral("描述："));
    // The description button is not in songRows, so its accessible description is set here.
    m_fontButtons[WizardFont::Description]->setAccessibleDescription(QStringLiteral("描述："));
    auto *playGrid = new QGridLayout(play);
    playGrid->addWidget(label(QStringLiteral("调号：1="), m_accidental), 0, 0);
    playGrid->addWidget(m_accidental, 0, 1);
    playGrid->addWidget(m_keyNote, 0, 2);
    playGrid->addWidget(label(QStringLiteral("节拍："), m_time), 0, 3);
    playGrid->addWidget(m_time, 0, 4);
    playGrid->addWidget(label(QStringLiteral("速度:"), m_noteValue), 1, 0);
    playGrid->addWidget(m_noteValue, 1, 1);
    playGrid->addWidget(label(QStringLiteral("="), m_tempo), 1, 2);
    playGrid->addWidget(m_tempo, 1, 3, 1, 2);
    playGrid->addWidget(label(QStringLiteral("描述："), m_description), 2, 0);
    playGrid->addWidget(m_description, 2, 1, 1, 4);
    playGrid->addWidget(m_fontButtons[WizardFont::Description], 2, 5);

    // Paper.
    auto *paper = new QGroupBox(QStringLiteral("纸张(毫米)"), this);
    m_paper = list(paper, Id::Paper, QStringLiteral("纸张："), WizardChoices::papers());
    m_portrait = named(new QRadioButton(QStringLiteral("纵向"), paper), Id::Portrait, QStringLiteral("纵向"));
    m_landscape = named(new QRadioButton(QStringLiteral("横向"), paper), Id::Landscape, QStringLiteral("横向"));
    // A QButtonGroup is exclusive by default, which makes the two radios exclusive.
    auto *orientation = new QButtonGroup(this);
    orientation->addButton(m_portrait);
    orientation->addButton(m_landscape);
    m_width = number(paper, Id::Width, QStringLiteral("宽："));
    m_height = number(paper, Id::Height, QStringLiteral("高："));
    auto *paperGrid = new QGridLayout(paper);
    paperGrid->addWidget(label(QStringLiteral("纸张："), m_paper), 0, 0);
    paperGrid->addWidget(m_paper, 0, 1, 1, 3);
    paperGrid->addWidget(m_portrait, 1, 0, 1, 2);
    paperGrid->addWidget(m_landscape, 1, 2, 1, 2);
    paperGrid->addWidget(label(QStringLiteral("宽："), m_width), 2, 0);
    paperGrid->addWidget(m_width, 2, 1);
    paperGrid->addWidget(label(QStringLiteral("高："), m_height), 2, 2);
    paperGrid->addWidget(m_height, 2, 3);

    // Margins.
    auto *margins = new QGroupBox(QStringLiteral("页边距(毫米)"), this);
    auto *marginGrid = new QGridLayout(margins);
    const struct {
        int id;
        const char16_t *text;
    } marginFields[] = {{Id::Left, u"左："}, {Id::Top, u"上："}, {Id::Right, u"右："}, {Id::Bottom, u"下："}};
    for (int i = 0; i < 4; ++i) {
        const QString text = QString::fromUtf16(marginFields[i].text);
        m_margins[static_cast<size_t>(i)] = number(margins, marginFields[i].id, text);
        // Two fields per row: e.g. Right (i = 2) goes to row 1, label in column 0 and field in
        // column 1.
        marginGrid->addWidget(label(text, m_margins[static_cast<size_t>(i)]), i / 2, (i % 2) * 2);
        marginGrid->addWidget(m_margins[static_cast<size_t>(i)], i / 2, (i % 2) * 2 + 1);
    }

    // Other.
    auto *other = new QGroupBox(QStringLiteral("其它"), this);
    m_pageNumber
        = named(new QCheckBox(QStringLiteral("页码格式:"), other), Id::PageNumber, QStringLiteral("页码格式:"));
    m_pageFormat = lineEdit(other, Id::PageFormat, QStringLiteral("页码格式"));
    m_dontShow
        = named(new QCheckBox(QStringLiteral("不再显示该向导"), other), Id::DontShow, QStringLiteral("不再显示该向导"));
    m_fontButtons[WizardFont::PageNumber]->setAccessibleDescription(QStringLiteral("页码格式:"));
    auto *otherGrid = new QGridLayout(other);
    otherGrid->addWidget(m_pageNumber, 0, 0);
    otherGrid->addWidget(m_pageFormat, 0, 1);
    otherGrid->addWidget(m_fontButtons[WizardFont::PageNumber], 0, 2);
    otherGrid->addWidget(new QLabel(QStringLiteral("注:p%代表页码号"), other), 1, 0, 1, 3);
    otherGrid->addWidget(m_dontShow, 2, 0, 1, 3);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("wizardOk"));
    cancel->setObjectName(QStringLiteral("wizardCancel"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QGridLayout(this);
    layout->addWidget(song, 0, 0);
    layout->addWidget(play, 1, 0);
    layout->addWidget(paper, 0, 1);
    layout->addWidget(margins, 1, 1);
    layout->addWidget(other, 2, 0, 1, 2);
    layout->addWidget(buttons, 3, 0, 1, 2);

    // activated and clicked fire only on user action, not when showFields() sets values, so
    // redisplay does not loop back here.
    connect(m_paper, &QComboBox::activated, this, &WizardDialog::paperChosen);
    connect(m_portrait, &QRadioButton::clicked, this, [this] { orientationChosen(false); });
    connect(m_landscape, &QRadioButton::clicked, this, [this] { orientationChosen(true); });
    connect(m_pageNumber, &QCheckBox::toggled, m_pageFormat, &QWidget::setEnabled);
    // A click means "not again", whatever the box then shows.
    connect(m_dontShow, &QCheckBox::clicked, this, [this] { m_settings.setShowGuide(0); });

    // The fields start from the values of a default WizardChoices.
    showFields(WizardChoices{});
}

QWidget *WizardDialog::control(int id) const
{
    // A linear search over all child widgets on every call.
    for (QWidget *w : findChildren<QWidget *>())
        if (w->property("controlId").toInt() == id)
            return w;
    return nullptr;
}

void WizardDialog::showFields(const WizardChoices &c)
{
    m_title->setText(c.title);
    m_subtitle->setText(c.subtitle);
    m_lyricist->setText(c.lyricist);
    m_composer->setText(c.composer);
    m_accidental->setCurrentIndex(c.accidental);
    m_keyNote->setCurrentIndex(c.keyNote);
    m_time->setCurrentIndex(c.timeSignature);
    m_noteValue->setCurrentIndex(c.noteValue);
    m_tempo->setText(c.tempo);
    m_description->setText(c.description);
    m_paper->setCurrentIndex(c.paper);
    (c.landscape ? m_landscape : m_portrait)->setChecked(true);
    m_width->setValue(c.widthMm);
    m_height->setValue(c.heightMm);
    // Width and height are editable only for the custom paper.
    const bool custom = c.paper == WizardChoices::kCustomPaper;
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
    const int values[] = {c.leftMm, c.topMm, c.rightMm, c.bottomMm};
    for (size_t i = 0; i < m_margins.size(); ++i)
        m_margins[i]->setValue(values[i]);
    m_pageNumber->setChecked(c.pageNumber);
    m_pageFormat->setText(c.pageNumberFormat);
    // Set here as well because toggled is not emitted when the checked state does not change.
    m_pageFormat->setEnabled(c.pageNumber);
}

void WizardDialog::readFields(WizardChoices &c) const
{
    c.title = m_title->text();
    c.subtitle = m_subtitle->text();
    c.lyricist = m_lyricist->text();
    c.composer = m_composer->text();
    c.accidental = m_accidental->currentIndex();
    c.keyNote = m_keyNote->currentIndex();
    c.timeSignature = m_time->currentIndex();
    c.noteValue = m_noteValue->currentIndex();
    c.tempo = m_tempo->text();
    c.description = m_description->text();
    c.paper = m_paper->currentIndex();
    // Orientation is read from m_landscape alone; unchecked means portrait.
    c.landscape = m_landscape->isChecked();
    c.widthMm = m_width->value();
    c.heightMm = m_height->value();
    c.leftMm = m_margins[0]->value();
    c.topMm = m_margins[1]->value();
    c.rightMm = m_margins[2]->value();
    c.bottomMm = m_margins[3]->value();
    c.pageNumber = m_pageNumber->isChecked();
    c.pageNumberFormat = m_pageFormat->text();
}

WizardChoices WizardDialog::choices() const
{
    // Starts from a default WizardChoices, so any member readFields() does not set keeps its
    // default.
    WizardChoices c;
    readFields(c);
    return c;
}

void WizardDialog::setChoices(const WizardChoices &choices) { showFields(choices); }

void WizardDialog::paperChosen(int index)
{
    // The current fields are read first, so edits elsewhere survive the redisplay.
    WizardChoices c = choices();
    c.choosePaper(index);
    showFields(c);
}

void WizardDialog::orientationChosen(bool landscape)
{
    WizardChoices c = choices();
    c.chooseOrientation(landscape);
    showFields(c);
}

void WizardDialog::chooseFont(int slot)
{
    // Only when the user picks a font is it stored and saved.
    if (const auto font = melonta::chooseFont(this, m_settings.wizardTextFont(slot), QStringLiteral("字体"))) {
        m_settings.setWizardTextFont(slot, *font);
        m_settings.saveWizardFonts();
    }
}

// --- the wizard of a new score ----------------------------------------------------------

void WizardDialog::applyTo(CChildFrame &child, const WizardChoices &choices, const AppSettings &settings)
{
    CMelontaDoc &document = *child.document();
    // Only a score nobody has touched yet takes a title block.
    if (document.isModified() || document.undoHistory().canUndo())
        return;
    // The fonts are read from settings at apply time, so font-button changes made in the dialog
    // are included.
    std::array<LogFont, WizardFont::Count> fonts;
    for (int i = 0; i < WizardFont::Count; ++i)
        fonts[static_cast<size_t>(i)] = settings.wizardTextFont(i);
    NewScoreWizard::apply(document, choices, fonts);
    NoteAnchoring::attachToCells(document.parts(), document.text(), false);
    // The title block is where the score starts, not a step to undo.
    document.undoHistory().initialSnapshot();
    // Together with the fresh snapshot, the wizard's output leaves the score unmodified with
    // nothing to undo, so applyTo() would not run on it again.
    document.setModified(false);
    child.view()->initialUpdate();
    child.view()->viewport()->update();
    child.refreshTitle();
}

void WizardDialog::offerFor(CMainFrame *frame, CChildFrame *child)
{
    AppSettings &settings = AppSettings::instance();
    if (!frame || !child || settings.showGuide() == 0)
        return;
    // The flag is cleared before the timer runs, so a second call during the delay opens without
    // waiting.
    const int delay = g_firstWizardOfRun ? kFirstWizardDelayMs : 0;
    g_firstWizardOfRun = false;
    // The QPointer detects a score closed during the delay or while the dialog is open.
    QPointer<CChildFrame> score(child);
    // frame is the timer's context, so the lambda does not run once frame is destroyed. settings
    // refers to the application-wide instance.
    QTimer::singleShot(delay, frame, [frame, score, &settings] {
        if (!score)
            return;
        auto *dialog = new WizardDialog(settings, frame);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::ApplicationModal);
        // accepted is emitted before the dialog closes and deletes itself, so dialog->choices()
        // still reads live widgets.
        connect(dialog, &QDialog::accepted, frame, [dialog, score, &settings] {
            if (score)
                applyTo(*score, dialog->choices(), settings);
        });
        // open() returns at once; ApplicationModal blocks input to other windows until the dialog
        // closes.
        dialog->open();
    });
}

} // namespace melonta
