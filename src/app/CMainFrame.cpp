#include "app/CMainFrame.h"

#include "app/AppIcons.h"
#include "app/AppServices.h"
#include "app/AppSettings.h"
#include "app/CChildFrame.h"
#include "app/ConfigDatabase.h"
#include "app/DataDirectory.h"
#include "app/HelpWindow.h"
#include "app/LockKeyState.h"
#include "app/MusicXmlCommands.h"
#include "app/RecentFiles.h"
#include "app/SettingsSheet.h"
#include "app/WizardDialog.h"
#include "controls/CommandIds.h"
#include "document/ScoreText.h"
#include "document/UserMessages.h"
#include "input/InputState.h"
#include "input/KeyTranslationTable.h"
#include "midi/ui/ParagraphSheet.h"
#include "midi/ui/PlaybackCommand.h"
#include "output/ui/OutputCommands.h"
#include "parts/PartList.h"
#include "parts/ui/CShowProperySheet.h"
#include "score/CMelontaDoc.h"
#include "score/ScoreSaver.h"
#include "view/CMelontaView.h"
#include "view/editing/PartCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#ifndef MELONTA_VERSION
#define MELONTA_VERSION "0.0"
#endif

namespace melonta {
namespace {

const QString kFileFilter = QStringLiteral("简谱文件(*.mlo)");
const QString kExtension = QStringLiteral(".mlo");

bool isScoreFile(const QString &path) { return path.endsWith(kExtension, Qt::CaseInsensitive); }

QString sameFileKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

uint32_t colourToRgb(uint32_t bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); }

QIcon colourSwatch(uint32_t bgr)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(QColor::fromRgb(colourToRgb(bgr)));
    p.drawRect(2, 2, 15, 15);
    return QIcon(pixmap);
}

} // namespace

CMainFrame *CMainFrame::s_instance = nullptr;

CMainFrame::CMainFrame(KeyTranslationTable &keys, QWidget *parent)
    : QMainWindow(parent)
    , m_recent(std::make_unique<RecentFiles>())
    , m_keyTable(keys)
    , m_input(&InputState::instance())
{
    s_instance = this;

    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(QStringLiteral("Melonta"));
    setWindowIcon(AppIcons::application());
    setAcceptDrops(true);
    setDockNestingEnabled(true);

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setBackground(palette().dark());
    setCentralWidget(m_mdi);

    createActions();
    createToolBars();
    createStatusBar();
    createPaletteDock();
    createMenus();

    AppSettings &settings = AppSettings::instance();
    CMelontaView::setOptions(ViewOptions{settings.showDiv() != 0, settings.showGrid() != 0, settings.gridSize()});

    // The text-font box lists the configured fonts; the text format starts
    // as a 30-point font of the first.
    QComboBox *textFonts = formatBox(cmd::TextFontBox);
    settings.fillFontControl(textFonts);
    if (textFonts->count() > 0) {
        textFonts->setCurrentIndex(0);
        LogFont textFormat = m_input->textFormat();
        textFormat.setFaceName(textFonts->itemText(0));
        m_input->setTextFormat(textFormat);
    }

    connect(m_mdi, &QMdiArea::subWindowActivated, this, &CMainFrame::activateChild);
    connect(m_input, &InputState::changed, this, &CMainFrame::updateInputStatus);
    connect(m_formatBar, &QToolBar::visibilityChanged, this, &CMainFrame::scheduleUpdate);
    connect(m_paletteDock, &QDockWidget::visibilityChanged, this, &CMainFrame::scheduleUpdate);
    qApp->installEventFilter(this);

    m_panes[PaneMode]->setText(QString::fromUtf16(InputState::modeTexts()[1].statusText));
    updateInputStatus();
    updateActions();
    // Lock keys may change while another program has the keyboard.
    refreshLockPanes();
    if (m_lockStatesReadable) {
        auto *lockTimer = new QTimer(this);
        connect(lockTimer, &QTimer::timeout, this, &CMainFrame::refreshLockPanes);
        lockTimer->start(1000);
    }
}

CMainFrame::~CMainFrame()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // Bars and docks report becoming hidden while the window's base class
    // deletes them, when this object is no longer a CMainFrame.
    disconnect(m_formatBar, nullptr, this, nullptr);
    disconnect(m_paletteDock, nullptr, this, nullptr);
    // Score windows go before the table their views translate keys with.
    delete m_mdi;
    m_mdi = nullptr;
    if (s_instance == this)
        s_instance = nullptr;
}

CMainFrame *CMainFrame::instance() { return s_instance; }

QAction *CMainFrame::action(int commandId) const { return m_actions.value(commandId); }

QComboBox *CMainFrame::formatBox(int controlId) const { return m_formatBoxes.value(controlId); }

CChildFrame *CMainFrame::activeChild() const
{
    QMdiSubWindow *window = m_mdi->activeSubWindow();
    if (!window) {
        // Without a focused window (offscreen, or focus in a dock) the
        // current one still counts.
        window = m_mdi->currentSubWindow();
    }
    return qobject_cast<CChildFrame *>(window);
}

QList<CChildFrame *> CMainFrame::childFrames() const
{
    QList<CChildFrame *> children;
    for (QMdiSubWindow *window : m_mdi->subWindowList())
        if (auto *child = qobject_cast<CChildFrame *>(window))
            children << child;
    return children;
}

CommandTarget *CMainFrame::activeTarget() const
{
    CChildFrame *child = activeChild();
    return child ? child->commandTarget() : nullptr;
}

// --- status bar ------------------------------------------------------------------

QString CMainFrame::statusPaneText(int pane) const
{
    if (pane < 0 || pane >= PaneCount)
        return {};
    if (pane == PanePrompt && !statusBar()->currentMessage().isEmpty())
        return statusBar()->currentMessage();
    return m_panes[pane]->text();
}

void CMainFrame::setCaretStatus(int row, int column, unsigned glyphCode, int page, int pageCount)
{
    m_panes[PaneCaret]->setText(
        CMelontaView::formatCaretStatus(row, column, static_cast<uint16_t>(glyphCode), page, pageCount));
}

// The mode pane names the mode the input state is in now, whatever last set
// its status text: a click that moves the caret between text and notes
// switches the mode without choosing one.
QString CMainFrame::modeStatusText() const
{
    const auto &texts = InputState::modeTexts();
    if (m_input->normalTextPressed())
        return QString::fromUtf16(texts[InputState::kNormalTextMode].statusText);
    if (m_input->smartPressed())
        return QString::fromUtf16(texts[InputState::kSmartMode].statusText);
    return QString::fromUtf16(texts[static_cast<size_t>(m_input->durationIndex()) + 1].statusText);
}

void CMainFrame::updateInputStatus()
{
    m_panes[PaneMode]->setText(modeStatusText());
    const bool notes = m_input->noteBoxesShown();
    m_formatBoxActions.value(cmd::NoteFontBox)->setVisible(notes);
    m_formatBoxActions.value(cmd::NoteSizeBox)->setVisible(notes);
    m_formatBoxActions.value(cmd::TextFontBox)->setVisible(!notes);
    m_formatBoxActions.value(cmd::TextSizeBox)->setVisible(!notes);
    if (const LogFont *format = m_input->currentFormat()) {
        const int sizeEntry = InputState::sizeEntryForHeight(format->height);
        if (notes) {
            formatBox(cmd::NoteFontBox)->setCurrentIndex(InputState::noteFontEntry(format->faceName()));
            if (sizeEntry >= 0)
                formatBox(cmd::NoteSizeBox)->setCurrentIndex(sizeEntry);
        } else {
            const int face = formatBox(cmd::TextFontBox)->findText(format->faceName());
            if (face >= 0)
                formatBox(cmd::TextFontBox)->setCurrentIndex(face);
            if (sizeEntry >= 0)
                formatBox(cmd::TextSizeBox)->setCurrentIndex(sizeEntry);
        }
    }
    m_colourButton->setIcon(colourSwatch(m_input->currentColour()));
    scheduleUpdate();
}

void CMainFrame::setLockPane(int pane, bool on)
{
    static const char16_t *const texts[] = {u" 高音 ", u" 数字 ", u" 滚动 "};
    m_panes[pane]->setText(on ? QString::fromUtf16(texts[pane - PaneCaps]) : QString());
}

void CMainFrame::refreshLockPanes()
{
    const std::optional<LockKeys> keys = LockKeyState::query();
    m_lockStatesReadable = keys.has_value();
    if (!keys)
        return;
    setLockPane(PaneCaps, keys->caps);
    setLockPane(PaneNum, keys->num);
    setLockPane(PaneScroll, keys->scroll);
}

// --- command routing ------------------------------------------------------------

void CMainFrame::runCommand(int commandId)
{
    if (CommandTarget *target = activeTarget()) {
        const CommandState state = target->commandState(commandId);
        if (state.handled && state.enabled && target->runCommand(commandId)) {
            updateActions();
            return;
        }
    }
    handleFrameCommand(commandId);
    updateActions();
}

bool CMainFrame::handleFrameCommand(int id)
{
    switch (id) {
    case cmd::FileNew:
        newScore();
        return true;
    case cmd::FileOpen:
        openWithDialog();
        return true;
    case cmd::FileClose:
        if (CChildFrame *child = activeChild())
            closeScore(child);
        return true;
    case cmd::FileSave:
        if (CChildFrame *child = activeChild())
            saveScore(child);
        return true;
    case cmd::FileSaveAs:
        if (CChildFrame *child = activeChild())
            saveScoreAs(child);
        return true;
    case cmd::AppExit:
        close();
        return true;
    case cmd::CodeInput:
        openCodeInput();
        return true;
    case cmd::KeyboardDefinition:
        editKeyboardMap();
        return true;
    case cmd::PartSameSize:
    case cmd::PartAlignLeft:
    case cmd::PartAlignRight:
    case cmd::PartAlignTop:
    case cmd::PartAlignBottom:
    case cmd::PartSameWidth:
    case cmd::PartSameHeight:
        if (CChildFrame *child = activeChild())
            PartCommands::alignSelected(child->view()->editor(), *PartCommands::alignmentOf(id));
        return true;
    case cmd::ViewToolbar:
        m_mainBar->setVisible(!m_mainBar->isVisible());
        m_partBar->setVisible(m_mainBar->isVisible());
        return true;
    case cmd::ViewFormatBar:
        m_formatBar->setVisible(!m_formatBar->isVisible());
        return true;
    case cmd::ViewSymbolBar:
        m_paletteDock->setVisible(!m_paletteDock->isVisible());
        return true;
    case cmd::ViewStatusBar:
        statusBar()->setVisible(!statusBar()->isVisible());
        return true;
    case cmd::ModeText:
        m_input->selectNormalText();
        return true;
    case cmd::ModeQuarter:
    case cmd::ModeEighth:
    case cmd::ModeSixteenth:
    case cmd::ModeThirtySecond:
    case cmd::ModeSixtyFourth:
        // Reached when no view changed a selection's durations: switch mode.
        m_input->selectDuration(id - cmd::ModeQuarter);
        return true;
    case cmd::ModeSmart:
        m_input->selectSmart();
        return true;
    case cmd::FormatBold:
    case cmd::FormatItalic:
        if (const LogFont *current = m_input->currentFormat()) {
            LogFont format = *current;
            if (id == cmd::FormatBold)
                format.weight = format.weight == 700 ? 0 : 700;
            else
                format.italic = format.italic ? 0 : 1;
            m_input->setCurrentFormat(format);
            applyFormatToView(id == cmd::FormatBold ? FormatFlag::Weight : FormatFlag::Italic);
        }
        return true;
    case cmd::WindowCascade:
        m_mdi->cascadeSubWindows();
        return true;
    case cmd::WindowTile:
        m_mdi->tileSubWindows();
        return true;
    case cmd::WindowArrange:
        for (QMdiSubWindow *window : m_mdi->subWindowList())
            if (window->isMinimized())
                window->showMinimized();
        return true;
    case cmd::PrevPane:
        m_mdi->activatePreviousSubWindow();
        return true;
    case cmd::HelpManual:
        if (HelpWindow *help = HelpWindow::showManual(this); help && m_urlOpener)
            help->setUrlOpener(m_urlOpener);
        return true;
    case cmd::HelpDownload:
    case cmd::SampleDownload:
        openShippedFolder(id == cmd::HelpDownload ? docsFolder() : examplesFolder(),
                          id == cmd::HelpDownload ? QStringLiteral("帮助文档") : QStringLiteral("示例简谱"));
        return true;
    case cmd::AppAbout:
        showAbout();
        return true;
    case cmd::FontSettings:
    case cmd::EditSettings:
        SettingsSheet::run(*this, id == cmd::FontSettings ? SettingsSheet::FontListPage : SettingsSheet::EditPage);
        return true;
    case cmd::FilePageSetup:
    case cmd::FilePrint:
    case cmd::FilePrintPreview:
    case cmd::ExportImage:
    case cmd::ExportMusicXml:
    case cmd::WordCount:
        runOutputCommand(id);
        return true;
    case cmd::ParagraphProperties:
        if (CChildFrame *child = activeChild())
            ParagraphSheet::run(*child->view(), this);
        return true;
    case cmd::PartProperties:
        if (CChildFrame *child = activeChild(); child && child->document()->parts().current())
            CShowProperySheet::run(child->view()->editor(), *child->document()->parts().current(), this);
        return true;
    case cmd::PlayAll:
    case cmd::PlaySelection:
        if (CChildFrame *child = activeChild())
            Playback::instance().play(*child->view(), id == cmd::PlaySelection, this);
        return true;
    default:
        break;
    }
    if (id >= cmd::FileMru1 && id < cmd::FileMru1 + cmd::RecentFileCount) {
        openRecent(id - cmd::FileMru1);
        return true;
    }
    return false;
}

CommandState CMainFrame::frameCommandState(int id) const
{
    const bool haveScore = activeChild() != nullptr;
    CommandState state{true, true, false};
    switch (id) {
    case cmd::FileNew:
    case cmd::FileOpen:
    case cmd::AppExit:
    case cmd::HelpManual:
    case cmd::HelpDownload:
    case cmd::SampleDownload:
    case cmd::AppAbout:
    case cmd::FontSettings:
    case cmd::EditSettings:
    case cmd::KeyboardDefinition:
        return state;
    case cmd::FileClose:
    case cmd::FileSave:
    case cmd::FileSaveAs:
    case cmd::FilePageSetup:
    case cmd::FilePrint:
    case cmd::FilePrintPreview:
    case cmd::ExportImage:
    case cmd::ExportMusicXml:
    case cmd::WordCount:
    case cmd::WindowCascade:
    case cmd::WindowTile:
    case cmd::WindowArrange:
    case cmd::PrevPane:
    case cmd::CodeInput:
        state.enabled = haveScore;
        return state;
    case cmd::ParagraphProperties:
        state.enabled = haveScore && ParagraphSheet::canRun(*activeChild()->view());
        return state;
    case cmd::PartProperties:
        state.enabled = haveScore && activeChild()->document()->parts().current() != nullptr;
        return state;
    case cmd::PartSameSize:
    case cmd::PartAlignLeft:
    case cmd::PartAlignRight:
    case cmd::PartAlignTop:
    case cmd::PartAlignBottom:
    case cmd::PartSameWidth:
    case cmd::PartSameHeight:
        state.enabled = haveScore && activeChild()->document()->parts().selectedCount() > 1;
        return state;
    case cmd::PlayAll:
    case cmd::PlaySelection:
        // Play all always, play the selection when caret and anchor differ.
        state.enabled = haveScore && Playback::canPlay(*activeChild()->view(), id == cmd::PlaySelection);
        return state;
    case cmd::ViewToolbar:
        state.checked = m_mainBar->isVisibleTo(this);
        return state;
    case cmd::ViewFormatBar:
        state.checked = m_formatBar->isVisibleTo(this);
        return state;
    case cmd::ViewSymbolBar:
        state.checked = m_paletteDock->isVisibleTo(this);
        return state;
    case cmd::ViewStatusBar:
        state.checked = statusBar()->isVisibleTo(this);
        return state;
    case cmd::ModeText:
        state.checked = m_input->normalTextPressed();
        return state;
    case cmd::ModeQuarter:
    case cmd::ModeEighth:
    case cmd::ModeSixteenth:
    case cmd::ModeThirtySecond:
    case cmd::ModeSixtyFourth:
        state.checked = m_input->durationPressed(id - cmd::ModeQuarter);
        return state;
    case cmd::ModeSmart:
        state.checked = m_input->smartPressed();
        return state;
    case cmd::FormatBold:
        state.enabled = m_input->currentFormat() != nullptr;
        state.checked = state.enabled && m_input->currentFormat()->weight == 700;
        return state;
    case cmd::FormatItalic:
        state.enabled = m_input->currentFormat() != nullptr;
        state.checked = state.enabled && m_input->currentFormat()->italic != 0;
        return state;
    default:
        break;
    }
    if (id >= cmd::FileMru1 && id < cmd::FileMru1 + cmd::RecentFileCount)
        return state;
    // Commands of features not present yet stay disabled.
    return CommandState{false, false, false};
}

void CMainFrame::runOutputCommand(int id)
{
    CChildFrame *child = activeChild();
    if (!child)
        return;
    CMelontaView &view = *child->view();
    switch (id) {
    case cmd::FilePageSetup:
        OutputCommands::pageSetup(this, view);
        break;
    case cmd::FilePrint:
        OutputCommands::print(this, view);
        break;
    case cmd::FilePrintPreview:
        OutputCommands::printPreview(this, view);
        break;
    case cmd::ExportImage:
        OutputCommands::exportImage(this, view, child->displayName());
        break;
    case cmd::ExportMusicXml:
        MusicXmlCommands::exportScore(this, *child->document(), child->displayName());
        break;
    case cmd::WordCount:
        OutputCommands::wordCount(*child->document());
        break;
    default:
        break;
    }
}

void CMainFrame::updateActions()
{
    m_updateScheduled = false;
    // The panes follow the same refresh as the commands: after undo, a
    // click or the last score closing they show the state of now.
    m_panes[PaneMode]->setText(modeStatusText());
    CChildFrame *child = activeChild();
    m_panes[PaneCaret]->setText(child ? child->view()->caretStatusText() : QString());
    CommandTarget *target = activeTarget();
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        CommandState state;
        if (target)
            state = target->commandState(it.key());
        if (!state.handled)
            state = frameCommandState(it.key());
        it.value()->setEnabled(state.enabled);
        if (it.value()->isCheckable()) {
            // Showing a command's state must not run it (its toggled signal does).
            const QSignalBlocker blocker(it.value());
            it.value()->setChecked(state.checked);
        }
    }
}

void CMainFrame::scheduleUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QTimer::singleShot(0, this, &CMainFrame::updateActions);
}

void CMainFrame::applyFormatToView(uint32_t flags)
{
    CChildFrame *child = activeChild();
    const LogFont *format = m_input->currentFormat();
    if (!child || !format)
        return;
    child->view()->editor().applyFormat(*format, flags);
    child->view()->setFocus();
}

void CMainFrame::runFormatBox(int controlId)
{
    QComboBox *box = formatBox(controlId);
    if (!box || box->currentIndex() < 0 || !m_input->currentFormat())
        return;
    LogFont format = *m_input->currentFormat();
    switch (controlId) {
    case cmd::NoteFontBox:
    case cmd::TextFontBox: {
        // The record of a font made afresh from the chosen face, which has
        // nothing set but face and size, keeping the current height, weight
        // and slant; underline, strike-out and the rest start over.
        const bool notes = m_input->noteInput();
        LogFont fresh;
        fresh.setFaceName(notes ? InputState::noteFontFace(formatBox(cmd::NoteFontBox)->currentIndex())
                                : formatBox(cmd::TextFontBox)->currentText());
        fresh.height = format.height;
        fresh.weight = format.weight;
        fresh.italic = format.italic;
        format = fresh;
        m_input->setCurrentFormat(format);
        applyFormatToView(notes ? FormatFlag::NotationFace : FormatFlag::TextFace);
        break;
    }
    case cmd::NoteSizeBox:
    case cmd::TextSizeBox:
        // Without a score the size boxes change nothing.
        if (!activeChild())
            return;
        format.height = InputState::heightForSizeEntry(box->currentIndex());
        m_input->setCurrentFormat(format);
        applyFormatToView(FormatFlag::Height);
        break;
    default:
        break;
    }
}

void CMainFrame::chooseColour()
{
    const QColor initial = QColor::fromRgb(colourToRgb(m_input->currentColour()));
    const QColor chosen = QColorDialog::getColor(initial, this, QStringLiteral("颜色"));
    if (chosen.isValid())
        setCurrentColour(static_cast<uint32_t>(chosen.red()) | (static_cast<uint32_t>(chosen.green()) << 8)
                         | (static_cast<uint32_t>(chosen.blue()) << 16));
}

void CMainFrame::setCurrentColour(uint32_t colour)
{
    m_input->setCurrentColour(colour);
    m_colourButton->setIcon(colourSwatch(colour));
    applyFormatToView(FormatFlag::Colour);
}

// --- windows --------------------------------------------------------------------

void CMainFrame::activateChild(QMdiSubWindow *)
{
    const bool score = !m_mdi->subWindowList().isEmpty();
    if (score != m_scoreMenus)
        showMenuSet(score);
    CChildFrame *child = activeChild();
    setWindowTitle(child ? QStringLiteral("Melonta - %1").arg(child->displayName()) : QStringLiteral("Melonta"));
    updateActions();
}

void CMainFrame::adoptChild(CChildFrame *child)
{
    child->setCloseGuard([this](CChildFrame *closing) {
        // A score being written closes only when it is on disk: a failed
        // save leaves it modified and the question below follows.
        waitForSaves(closing);
        if (!closing->isModified())
            return true;
        const QMessageBox::StandardButton answer
            = m_saveQuestion
                  ? m_saveQuestion(closing->displayName())
                  : QMessageBox::question(this, QStringLiteral("Melonta"), saveQuestionText(closing->displayName()),
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes) {
            if (!saveScore(closing))
                return false;
            waitForSaves(closing);
            return !closing->isModified();
        }
        return true;
    });
    connect(child, &CChildFrame::saveFinished, this,
            [this, child](const QString &path, const QString &error) { saveFinished(child, path, error); });
    connect(child, &CChildFrame::documentChanged, this, &CMainFrame::scheduleUpdate);
    child->view()->setContextMenu(m_contextMenu);
    // Enter on the current part and double clicks on parts open the sheet.
    connect(child->view(), &CMelontaView::partPropertiesRequested, this, [this, child](ScorePart *part) {
        if (part)
            CShowProperySheet::run(child->view()->editor(), *part, this);
        updateActions();
    });
    connect(child->view(), &CMelontaView::caretStatusChanged, this, [this, child](const QString &text) {
        if (child == activeChild())
            m_panes[PaneCaret]->setText(text);
    });
    connect(child, &QObject::destroyed, this, [this] {
        // The window list is updated once the child is gone.
        QTimer::singleShot(0, this, [this] {
            activateChild(m_mdi->activeSubWindow());
            emit scoreWindowsChanged();
        });
    });
    m_mdi->addSubWindow(child);
    child->showMaximized();
    m_mdi->setActiveSubWindow(child);
    activateChild(child);
    child->view()->initialUpdate();
    emit scoreWindowsChanged();
}

void CMainFrame::rebuildWindowMenu()
{
    m_windowMenu->clear();
    m_windowMenu->addAction(action(cmd::WindowNew));
    m_windowMenu->addAction(action(cmd::WindowCascade));
    m_windowMenu->addAction(action(cmd::WindowTile));
    m_windowMenu->addAction(action(cmd::WindowArrange));
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList();
    if (!windows.isEmpty())
        m_windowMenu->addSeparator();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *window = windows.at(i);
        auto *child = qobject_cast<CChildFrame *>(window);
        const QString name = child ? child->displayName() : window->windowTitle();
        QAction *entry = m_windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        entry->setCheckable(true);
        entry->setChecked(window == m_mdi->activeSubWindow());
        connect(entry, &QAction::triggered, this, [this, window] { m_mdi->setActiveSubWindow(window); });
    }
}

// --- files ----------------------------------------------------------------------

QString CMainFrame::saveQuestionText(const QString &title)
{
    return QStringLiteral("是否保存对“%1”的更改?").arg(title);
}

CChildFrame *CMainFrame::newScore()
{
    auto document = CChildFrame::createDocument();
    if (!document)
        return nullptr;
    auto *child = new CChildFrame(std::move(document), AppSettings::instance().showRuler() != 0);
    child->setUntitledName(QStringLiteral("简谱%1").arg(++m_untitledCounter));
    adoptChild(child);
    WizardDialog::offerFor(this, child);
    return child;
}

CChildFrame *CMainFrame::openScore(const QString &path)
{
    const QString key = sameFileKey(path);
    for (CChildFrame *child : childFrames()) {
        if (!child->filePath().isEmpty() && sameFileKey(child->filePath()) == key) {
            m_mdi->setActiveSubWindow(child);
            return child;
        }
    }
    if (MusicXmlCommands::isMusicXml(path)) {
        // A staff score becomes a new, untitled jianpu score.
        QString error;
        QStringList warnings;
        auto imported = MusicXmlCommands::importForEditing(path, &error, &warnings);
        if (!imported) {
            UserMessages::show(error);
            return nullptr;
        }
        CChildFrame *child = openRecovered(std::move(imported), QFileInfo(path).completeBaseName());
        if (!warnings.isEmpty())
            UserMessages::show(MusicXmlCommands::warningMessage(path, warnings));
        return child;
    }
    QString error;
    auto document = CChildFrame::readDocument(path, &error);
    if (!document) {
        m_recent->remove(path);
        rebuildRecentFiles();
        UserMessages::show(error.isEmpty() ? QStringLiteral("无法打开文件“%1”。").arg(path) : error);
        return nullptr;
    }
    auto *child = new CChildFrame(std::move(document), AppSettings::instance().showRuler() != 0);
    adoptChild(child);
    m_recent->add(path);
    rebuildRecentFiles();
    return child;
}

CChildFrame *CMainFrame::openRecovered(std::unique_ptr<CMelontaDoc> document, const QString &name)
{
    const bool untitled = document->path().isEmpty();
    auto *child = new CChildFrame(std::move(document), AppSettings::instance().showRuler() != 0);
    if (untitled)
        child->setUntitledName(name);
    adoptChild(child);
    return child;
}

void CMainFrame::openHandedFiles(const QStringList &paths)
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
    for (const QString &path : paths)
        openScore(path);
}

void CMainFrame::openWithDialog()
{
    const QStringList paths = m_fileDialog ? QStringList{m_fileDialog(false, QString())}
                                           : QFileDialog::getOpenFileNames(this, QStringLiteral("打开"), QString(),
                                                                           MusicXmlCommands::openFilter());
    for (const QString &path : paths)
        if (!path.isEmpty())
            openScore(path);
}

void CMainFrame::openRecent(int index)
{
    const QStringList files = m_recent->files();
    if (index >= 0 && index < files.size())
        openScore(files.at(index));
}

bool CMainFrame::writeScore(CChildFrame *child, const QString &path)
{
    // The record is taken now; compressing and writing go on behind the
    // window, and saveFinished reports the outcome.
    child->startSave(path);
    activateChild(m_mdi->activeSubWindow());
    if (!m_saveProgressTimer) {
        m_saveProgressTimer = new QTimer(this);
        m_saveProgressTimer->setInterval(100);
        connect(m_saveProgressTimer, &QTimer::timeout, this, &CMainFrame::showSaveProgress);
    }
    if (!m_saveProgressTimer->isActive()) {
        m_saveProgressTicks = 0;
        m_saveProgressTimer->start();
    }
    return true;
}

void CMainFrame::saveFinished(CChildFrame *child, const QString &path, const QString &error)
{
    if (!error.isEmpty()) {
        UserMessages::show(error);
    } else {
        m_recent->add(path);
        rebuildRecentFiles();
    }
    child->refreshTitle();
    activateChild(m_mdi->activeSubWindow());
}

void CMainFrame::showSaveProgress()
{
    CChildFrame *saving = nullptr;
    for (CChildFrame *child : childFrames())
        if (child->isSaving())
            saving = child;
    if (!saving) {
        m_saveProgressTimer->stop();
        if (m_saveProgressTicks >= 3)
            statusBar()->clearMessage();
        return;
    }
    // Short saves end before anything is shown.
    if (++m_saveProgressTicks < 3)
        return;
    statusBar()->showMessage(QStringLiteral("正在保存“%1”：%2%")
                                 .arg(QFileInfo(saving->saver().currentPath()).fileName())
                                 .arg(saving->saver().progressPercent()));
}

void CMainFrame::waitForSaves(CChildFrame *child)
{
    ScoreSaver &saver = child->saver();
    if (!saver.isBusy())
        return;
    QProgressDialog progress(QStringLiteral("正在保存“%1”，请稍候…").arg(child->displayName()), QString(), 0, 100,
                             this);
    progress.setWindowTitle(QStringLiteral("Melonta"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (saver.isBusy())
            progress.setValue(saver.progressPercent());
        else
            loop.quit();
    });
    poll.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Anything not reported yet is reported before the caller goes on.
    saver.waitForDone();
}

bool CMainFrame::saveScore(CChildFrame *child)
{
    if (!child)
        return false;
    if (child->filePath().isEmpty())
        return saveScoreAs(child);
    return writeScore(child, child->filePath());
}

bool CMainFrame::saveScoreAs(CChildFrame *child)
{
    if (!child)
        return false;
    const QString suggested = child->filePath().isEmpty() ? child->displayName() + kExtension : child->filePath();
    QString path;
    if (m_fileDialog) {
        path = m_fileDialog(true, suggested);
    } else {
        QFileDialog dialog(this, QStringLiteral("另存为"), suggested, kFileFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("mlo"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    if (path.isEmpty())
        return false;
    if (!isScoreFile(path))
        path += kExtension;
    return writeScore(child, path);
}

bool CMainFrame::closeScore(CChildFrame *child)
{
    if (!child)
        return true;
    if (!child->close())
        return false;
    return true;
}

bool CMainFrame::closeAllScores()
{
    for (CChildFrame *child : childFrames()) {
        m_mdi->setActiveSubWindow(child);
        if (!closeScore(child))
            return false;
    }
    return true;
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (!closeAllScores()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile() && isScoreFile(url.toLocalFile())) {
            event->acceptProposedAction();
            return;
        }
    }
}

void CMainFrame::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    activateWindow();
    for (const QUrl &url : urls)
        if (url.isLocalFile() && isScoreFile(url.toLocalFile()))
            openScore(url.toLocalFile());
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
        if (m_lockStatesReadable)
            refreshLockPanes();
        scheduleUpdate();
        break;
    case QEvent::MouseButtonRelease:
        // Edits end with a key or a click; refresh the commands' states
        // once the event has been handled.
        scheduleUpdate();
        break;
    case QEvent::KeyPress: {
        // Where the indicators cannot be read, follow the lock keys pressed.
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!m_lockStatesReadable && watched->isWidgetType() && !key->isAutoRepeat()) {
            const int pane = key->key() == Qt::Key_CapsLock     ? PaneCaps
                             : key->key() == Qt::Key_NumLock    ? PaneNum
                             : key->key() == Qt::Key_ScrollLock ? PaneScroll
                                                                : -1;
            if (pane >= 0)
                setLockPane(pane, m_panes[pane]->text().isEmpty());
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- help -----------------------------------------------------------------------

QString CMainFrame::manualPath() { return HelpWindow::manualPath(); }

QString CMainFrame::docsFolder() { return DataDirectory::shippedFolder(QStringLiteral("docs")); }

QString CMainFrame::examplesFolder() { return DataDirectory::shippedFolder(QStringLiteral("examples")); }

void CMainFrame::openShippedFolder(const QString &folder, const QString &what)
{
    if (folder.isEmpty()) {
        UserMessages::show(QStringLiteral("找不到%1文件夹，请重新安装本程序。").arg(what));
        return;
    }
    const QUrl url = QUrl::fromLocalFile(folder);
    // Without a file manager the user still learns where the files are.
    if (!(m_urlOpener ? m_urlOpener(url) : QDesktopServices::openUrl(url)))
        UserMessages::show(QStringLiteral("%1在文件夹“%2”中。").arg(what, QDir::toNativeSeparators(folder)));
}

void CMainFrame::showAbout()
{
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("关于 Melonta"));
    box.setIconPixmap(AppIcons::application().pixmap(64, 64));
    box.setText(QStringLiteral("<b>Melonta</b> 简谱编辑器<br>版本 %1").arg(QStringLiteral(MELONTA_VERSION)));
    box.setInformativeText(QStringLiteral("BrelotWorkshop<br>用键盘像写文章一样输入简谱，排版、播放、打印和导出。"));
    box.setObjectName(QStringLiteral("aboutBox"));
    box.exec();
}

} // namespace melonta
