#include "view/CMelontaView.h"
#include "view/CopyMode.h"
#include "view/ScoreViewAccessible.h"

#include "controls/CommandIds.h"

#include "document/ScoreText.h"
#include "document/TextRenderer.h"
#include "document/TextServices.h"
#include "input/InputState.h"
#include "input/KeyTranslation.h"
#include "output/PageGeometry.h"
#include "output/PagePainter.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartList.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace melonta {

namespace {

ViewOptions &sharedOptions()
{
    static ViewOptions options;
    return options;
}

} // namespace

CMelontaView::CMelontaView(CMelontaDoc *document, QWidget *parent, InputState *input)
    : CZoomView(parent)
    , m_document(document)
    , m_input(input ? input : &InputState::instance())
    , m_editor(*document, *m_input)
{
    installScoreViewAccessibility();
    setObjectName(QStringLiteral("scoreView"));
    setAccessibleName(QStringLiteral("简谱"));
    setAccessibleDescription(QStringLiteral("简谱页面：在光标处输入音符和文字"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    m_caretTimer.setInterval(kCaretBlinkMs);
    connect(&m_caretTimer, &QTimer::timeout, this, [this] {
        m_caretVisible = !m_caretVisible;
        viewport()->update(m_caretRect);
    });
    connect(m_input, &InputState::changed, this, [this] {
        updateInputMethod();
        updateCursor(); // a pending palette symbol shows the cross
    });
    connect(&m_editor, &ScoreEditor::pageCountChanged, this, &CMelontaView::updateDocumentSize);
    connect(&m_editor, &ScoreEditor::caretMoved, this, &CMelontaView::placeCaret);
    connect(&m_editor, &ScoreEditor::caretHidden, this, &CMelontaView::hideCaret);
    connect(&m_editor, &ScoreEditor::repaintNeeded, viewport(), qOverload<>(&QWidget::update));
    connect(&m_editor, &ScoreEditor::edited, this, &CMelontaView::edited);
    // Paste follows what the clipboard offers, whichever program put it there.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &CMelontaView::edited);
    m_partInteraction.setPropertiesOpener([this](ScorePart &part) { emit partPropertiesRequested(&part); });
    m_copyMode = new CopyMode(*this);
    connect(m_copyMode, &CopyMode::changed, this, [this] {
        updateCursor();
        emit edited(); // the command's check mark follows
    });
    updateInputMethod();
}

CMelontaView::~CMelontaView() = default;

const ViewOptions &CMelontaView::options() { return sharedOptions(); }

void CMelontaView::setOptions(const ViewOptions &options) { sharedOptions() = options; }

// --- initial update ------------------------------------------------------------------

void CMelontaView::initialUpdate()
{
    if (m_editor.start())
        setUpdated();
    updateDocumentSize();
    placeCaret();
}

void CMelontaView::updateDocumentSize()
{
    setDocumentSize(QSize(m_document->pageWidth() + 2 * kPageOrigin,
                          m_document->pageHeight() * m_document->pageCount() + 2 * kPageOrigin));
}

// --- caret ------------------------------------------------------------------------------

QRect CMelontaView::caretDeviceRect() const
{
    const ScoreText &text = m_document->text();
    const QPoint position = text.caretPosition();
    const QPoint topLeft = toDevice(QPointF(position));
    return QRect(topLeft.x(), topLeft.y(), std::max(1, toDeviceLength(kCaretWidthUnits)),
                 std::max(1, toDeviceLength(text.caretRowHeight())));
}

void CMelontaView::hideCaret()
{
    m_caretShown = false;
    m_caretTimer.stop();
    viewport()->update(m_caretRect);
}

void CMelontaView::placeCaret()
{
    setFocus(Qt::OtherFocusReason);
    placeCaretAfterResize();
}

void CMelontaView::placeCaretAfterResize()
{
    QRect rect = caretDeviceRect();
    if (scrollIntoView(rect))
        rect = caretDeviceRect();
    viewport()->update(m_caretRect);
    m_caretRect = rect;
    m_caretShown = true;
    m_caretVisible = true;
    m_caretTimer.start();
    viewport()->update(m_caretRect);
    emit caretStatusChanged(caretStatusText());
}

QString CMelontaView::formatCaretStatus(int row, int column, uint16_t glyph, int page, int pageCount)
{
    return QString::asprintf(" 行:%d, 列:%d     码:%.4X             第 %d 页 / 共 %d 页   ", row, column,
                             static_cast<unsigned>(glyph), page, pageCount);
}

QString CMelontaView::caretStatusText() const
{
    const ScoreText &text = m_document->text();
    const CaretStatus status = text.caretStatus();
    const int caret = std::clamp(text.caret(), 0, text.cellCount() - 1);
    return formatCaretStatus(status.row, status.column, text.cell(caret).glyph(), status.page, status.pageCount);
}

void CMelontaView::drawOverlay(QPainter &painter)
{
    if (m_caretShown && m_caretVisible && hasFocus())
        painter.fillRect(m_caretRect, Qt::black);
    painter.save();
    painter.setTransform(documentToDevice(), true);
    m_partInteraction.paintOverlay(painter); // the rubber band
    painter.restore();
}

// --- drawing ------------------------------------------------------------------------------

void CMelontaView::drawDocument(QPainter &painter, const melonta::Box &clip)
{
    const ViewOptions &opts = options();
    PagePaintOptions paint;
    paint.device = DeviceKind::Screen;
    paint.clip = &clip;
    paint.showDiv = opts.showDiv;
    paint.showGrid = opts.showGrid;
    paint.gridSize = opts.gridSize;
    paint.handleSize = 4.0 / std::max(0.01, scale()); // four pixels at any zoom
    // The sounding notes, highlighted again over the rebuilt picture.
    paint.highlights = m_editor.playHighlights();
    paint.textRenderer = &m_textRenderer;
    const int pageHeight = m_document->pageHeight();
    PagePainter(PageSource::of(*m_document))
        .paint(painter, PageGeometry::pageAt(pageHeight, clip.top), PageGeometry::pageAt(pageHeight, clip.bottom),
               paint);
}

// --- keyboard -----------------------------------------------------------------------------

bool CMelontaView::focusNextPrevChild(bool)
{
    return false; // Tab is a character of the score
}

void CMelontaView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    // Selected parts take their keys before the text sees them.
    if (event->key() == Qt::Key_Escape && m_partInteraction.cancel())
        return;
    if (!control && m_partInteraction.keyPressed(PartInteraction::keyOf(event->key())))
        return;
    switch (event->key()) {
    case Qt::Key_Backspace:
        m_editor.deleteKey(GlyphCode::Backspace);
        return;
    case Qt::Key_Delete:
        m_editor.deleteKey(46);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        m_editor.regroupKey();
        return;
    case Qt::Key_Left:
        m_editor.moveCaret(CaretDirection::Left, shift);
        return;
    case Qt::Key_Right:
        m_editor.moveCaret(CaretDirection::Right, shift);
        return;
    case Qt::Key_Up:
        m_editor.moveCaret(CaretDirection::Up, shift);
        return;
    case Qt::Key_Down:
        m_editor.moveCaret(CaretDirection::Down, shift);
        return;
    case Qt::Key_Home:
        m_editor.moveCaretToEdge(control ? CaretEdge::TextStart : CaretEdge::RowStart, shift);
        return;
    case Qt::Key_End:
        m_editor.moveCaretToEdge(control ? CaretEdge::TextEnd : CaretEdge::RowEnd, shift);
        return;
    case Qt::Key_Escape:
        return;
    default:
        break;
    }
    // Ctrl+Enter types the distributed line end (the line feed it gives on
    // the keyboards scores were first typed with).
    if (control && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        m_editor.typeKey(GlyphCode::DistributedLineEnd);
        return;
    }
    const QString typed = event->text();
    // Ctrl and Alt chords are commands and menu keys, never characters; one
    // that no command took would only type an invisible control code.
    if (typed.isEmpty() || control || (modifiers & Qt::AltModifier)) {
        CZoomView::keyPressEvent(event);
        return;
    }
    m_partInteraction.textTyped();
    for (QChar unit : typed)
        m_editor.typeKey(unit.unicode(), shift);
}

void CMelontaView::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat())
        m_partInteraction.keyReleased(PartInteraction::keyOf(event->key()));
    CZoomView::keyReleaseEvent(event);
}

void CMelontaView::inputMethodEvent(QInputMethodEvent *event)
{
    // Characters committed by an input method arrive here in text input.
    for (QChar unit : event->commitString())
        m_editor.typeKey(unit.unicode(), false);
    event->accept();
}

void CMelontaView::updateInputMethod()
{
    // Note input wants the plain US keys: no input method composes them.
    const bool enabled = !m_input->noteInput();
    if (testAttribute(Qt::WA_InputMethodEnabled) != enabled) {
        setAttribute(Qt::WA_InputMethodEnabled, enabled);
        if (hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
}

// --- mouse ------------------------------------------------------------------------------------

QPointF CMelontaView::documentPoint(const QPoint &viewportPoint) const { return toDocument(QPointF(viewportPoint)); }

void CMelontaView::mousePressEvent(QMouseEvent *event)
{
    if (m_copyMode->mousePress(event))
        return;
    if (event->button() == Qt::RightButton) {
        m_partInteraction.cancel();
        setHandMode(false);
        m_input->setPendingKind(0);
        updateCursor();
        return; // the context menu event follows
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    if (m_handMode) {
        m_dragPoint = point;
        m_handDragging = true;
        return;
    }
    // Ctrl rubber band, pending palette symbol and clicks on parts come
    // before the text.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (m_partInteraction.press(documentPoint(point), modifiers & Qt::ControlModifier, modifiers & Qt::ShiftModifier,
                                4.0 / std::max(0.01, scale())))
        return;
    m_editor.pointAt(documentPoint(point), true);
}

void CMelontaView::mouseMoveEvent(QMouseEvent *event)
{
    updateCursor();
    if (m_copyMode->mouseMove(event))
        return;
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if (m_handMode) {
        if (m_handDragging) {
            const QPoint delta = m_dragPoint - point;
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta.x());
            verticalScrollBar()->setValue(verticalScrollBar()->value() + delta.y());
            m_dragPoint = point;
        }
        return;
    }
    if (m_partInteraction.move(documentPoint(point)))
        return;
    m_editor.pointAt(documentPoint(point), false);
}

void CMelontaView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_copyMode->mouseRelease(event))
        return;
    if (event->button() == Qt::LeftButton) {
        m_handDragging = false;
        m_partInteraction.release(documentPoint(event->position().toPoint()));
    }
}

void CMelontaView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click does not click again; on a part
    // (locked ones too) it opens the part's property sheet.
    event->accept();
    if (m_copyMode->mouseDoubleClick(event) || m_handMode || event->button() != Qt::LeftButton)
        return;
    m_partInteraction.doubleClick(documentPoint(event->position().toPoint()));
}

void CMelontaView::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_contextMenu)
        m_contextMenu->exec(event->globalPos());
    event->accept();
}

void CMelontaView::setHandMode(bool on)
{
    m_handMode = on;
    if (!on)
        m_handDragging = false;
    updateCursor();
}

void CMelontaView::updateCursor()
{
    if (m_input->pendingKind() != 0) {
        m_handMode = false;
        viewport()->setCursor(Qt::CrossCursor);
    } else if (m_handMode)
        viewport()->setCursor(m_handDragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    else if (m_copyMode->isOn())
        viewport()->setCursor(Qt::CrossCursor);
    else if (const auto shape = m_partInteraction.cursorAt(documentPoint(viewport()->mapFromGlobal(QCursor::pos())),
                                                           4.0 / std::max(0.01, scale())))
        viewport()->setCursor(*shape); // a part's handle or body
    else
        viewport()->unsetCursor();
}

// --- margins ---------------------------------------------------------------------------------------

void CMelontaView::setMargins(int left, int top, int right, int bottom, bool released)
{
    const double s = scale();
    const auto units = [s](int pixels) { return static_cast<int32_t>(std::lround(pixels / s)); };
    m_editor.setMargins(melonta::Box{units(left), units(top), units(right), units(bottom)}, released);
}

RulerGeometry CMelontaView::rulerGeometry() const
{
    RulerGeometry g;
    g.zoom = scale();
    g.pageOrigin = QPointF(toDevice(QPointF(kPageOrigin, kPageOrigin)));
    g.pageWidth = m_document->pageWidth();
    g.pageHeight = m_document->pageHeight();
    const melonta::Box margins = m_document->margins();
    g.marginLeft = margins.left;
    g.marginTop = margins.top;
    g.marginRight = margins.right;
    g.marginBottom = margins.bottom;
    g.valid = true;
    return g;
}

void CMelontaView::setMarginsFromRuler(int left, int top, int right, int bottom, bool released)
{
    setMargins(left, top, right, bottom, released);
}

// --- commands -------------------------------------------------------------------------------------------

CommandState CMelontaView::commandState(int commandId) const
{
    CommandState state;
    state.handled = true;
    state.enabled = true;
    const InputState &input = *m_input;
    switch (commandId) {
    case cmd::ZoomIn:
    case cmd::ZoomOut:
    case cmd::ZoomRestore:
        break;
    case cmd::HandMode:
        state.checked = m_handMode;
        break;
    case cmd::CopyToClipboard:
        state.checked = m_copyMode->isOn();
        break;
    case cmd::EditUndo:
        state.enabled = m_document->undoHistory().canUndo();
        break;
    case cmd::EditRedo:
        state.enabled = m_document->undoHistory().canRedo();
        break;
    case cmd::ModeText:
        state.checked = input.normalTextPressed();
        break;
    case cmd::ModeSmart:
        state.checked = input.smartPressed();
        break;
    default:
        if (commandId >= cmd::ModeQuarter && commandId <= cmd::ModeSixtyFourth) {
            state.checked = input.durationPressed(commandId - cmd::ModeQuarter);
            break;
        }
        if (editCommandState(commandId, &state))
            break;
        state = CommandState{};
        break;
    }
    return state;
}

bool CMelontaView::runCommand(int commandId)
{
    switch (commandId) {
    case cmd::ZoomIn:
        zoomIn();
        return true;
    case cmd::ZoomOut:
        zoomOut();
        return true;
    case cmd::ZoomRestore:
        zoomRestore();
        return true;
    case cmd::HandMode:
        setHandMode(!m_handMode);
        return true;
    case cmd::CopyToClipboard:
        m_copyMode->toggle();
        return true;
    case cmd::EditUndo:
        m_editor.undo();
        return true;
    case cmd::EditRedo:
        m_editor.redo();
        return true;
    default:
        if (commandId == cmd::ModeText || commandId == cmd::ModeSmart
            || (commandId >= cmd::ModeQuarter && commandId <= cmd::ModeSixtyFourth)) {
            runModeCommand(*m_input, commandId, this);
            return true;
        }
        return runEditCommand(commandId);
    }
}

void CMelontaView::runModeCommand(InputState &input, int commandId, CMelontaView *activeView)
{
    if (commandId == cmd::ModeText) {
        input.selectNormalText();
        return;
    }
    if (commandId == cmd::ModeSmart) {
        input.selectSmart();
    } else if (commandId >= cmd::ModeQuarter && commandId <= cmd::ModeSixtyFourth) {
        const int duration = commandId - cmd::ModeQuarter;
        // With cells selected the command changes their durations and
        // leaves the typing mode as it was.
        if (!activeView || activeView->editor().applyDurationToSelection(duration) <= 0)
            input.selectDuration(duration);
    } else {
        return;
    }
    // Note input types plain US keys; the views switch their input method
    // off when the state changes (updateInputMethod).
}

} // namespace melonta
