#pragma once
// The window onto one score: white pages on a grey desk drawn by the page
// painter, a blinking caret, scrolling, and the keyboard and mouse handling
// that turns events into calls of its ScoreEditor. The editor owns the
// editing commands and their common ending; the view follows its signals.

#include "controls/CommandTarget.h"
#include "controls/MarginRuler.h"
#include "document/TextRenderer.h"
#include "view/CZoomView.h"
#include "view/editing/EditCommands.h"
#include "view/editing/PartInteraction.h"
#include "view/editing/ScoreEditor.h"

#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <array>
#include <cstdint>

namespace melonta {

class CMelontaDoc;
class CopyMode;
class ScorePart;
class InputState;
struct LogFont;

// Page furniture switches shared by every view (ShowDiv, ShowGrid, GridSize);
// the main frame sets them from the settings store.
struct ViewOptions {
    bool showDiv = true;
    bool showGrid = false;
    int gridSize = 5; // millimetres
};

class CMelontaView final : public CZoomView, public CommandTarget, public MarginRulerClient {
    Q_OBJECT
public:
    static constexpr int kCaretBlinkMs = 300;
    static constexpr int kCaretWidthUnits = 2;

    // The view does not own the document. Typing reads the program's input
    // state (InputState::instance()) unless another is given.
    explicit CMelontaView(CMelontaDoc *document, QWidget *parent = nullptr, InputState *input = nullptr);
    ~CMelontaView() override;

    CMelontaDoc *document() const { return m_document; }
    // The editing commands of this view.
    ScoreEditor &editor() { return m_editor; }
    const ScoreEditor &editor() const { return m_editor; }
    // Clipboard, select-all, alignment, layer and lock commands of this view.
    EditCommands &editCommands() { return m_editCommands; }

    static const ViewOptions &options();
    // Repaint every view after changing these.
    static void setOptions(const ViewOptions &options);

    // After the document was opened or created, and whenever the text's page
    // count differs from the document's: document size, zoom mapping, and on
    // the first run the part attachments and the initial undo snapshot.
    void initialUpdate();
    bool firstUpdateDone() const { return m_editor.started(); }

    // --- caret ---------------------------------------------------------------
    void placeCaret() override;
    // The same without taking the keyboard focus: tiling or resizing the
    // frame resizes every view, and only the active one should keep it.
    void placeCaretAfterResize() override;
    // Hidden until it is next placed (after undo and redo).
    void hideCaret();
    // Caret rectangle in viewport pixels (empty while hidden).
    QRect caretRect() const { return m_caretShown && m_caretVisible ? m_caretRect : QRect(); }
    // Pane 1 of the status bar for the cell at the caret.
    QString caretStatusText() const;
    static QString formatCaretStatus(int row, int column, uint16_t glyph, int page, int pageCount);

    // --- modes -------------------------------------------------------------------
    bool handMode() const { return m_handMode; }
    void setHandMode(bool on);
    void setContextMenu(QMenu *menu) { m_contextMenu = menu; }
    // Copy to the clipboard by dragging a rectangle or double-clicking.
    CopyMode &copyMode() const { return *m_copyMode; }

    // --- margin rulers ---------------------------------------------------------------
    // Margins as pixel distances at the current zoom, handed to the editor
    // in document units.
    void setMargins(int left, int top, int right, int bottom, bool released);
    RulerGeometry rulerGeometry() const override;
    void setMarginsFromRuler(int left, int top, int right, int bottom, bool released) override;

    // --- commands (zoom, hand mode, input modes, undo, redo) ---------------------------
    CommandState commandState(int commandId) const override;
    bool runCommand(int commandId) override;
    // An input-mode command (cmd::ModeText .. cmd::ModeSmart) with or without
    // an active view: a duration command first changes the selection's
    // durations and switches the mode only when nothing was selected.
    static void runModeCommand(InputState &input, int commandId, CMelontaView *activeView);

signals:
    // Status pane 1 text after the caret was placed.
    void caretStatusChanged(const QString &text);
    // The document changed (refresh undo/redo and the modified mark).
    void edited();
    // Enter on the current part or a double click on a part asks for its
    // property sheet; the window runs it (part belongs to this document).
    void partPropertiesRequested(melonta::ScorePart *part);

protected:
    void drawDocument(QPainter &painter, const melonta::Box &clip) override;
    void drawOverlay(QPainter &painter) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The scrolled area follows the document's pages.
    void updateDocumentSize();
    void updateInputMethod();
    void updateCursor();
    QPointF documentPoint(const QPoint &viewportPoint) const;
    QRect caretDeviceRect() const;

    CMelontaDoc *m_document;
    InputState *m_input;
    ScoreEditor m_editor;
    QPointer<QMenu> m_contextMenu;
    bool m_handMode = false;
    CopyMode *m_copyMode; // a child of the view
    bool m_handDragging = false;
    QPoint m_dragPoint;
    QRect m_caretRect;
    bool m_caretShown = false; // placed and not hidden
    bool m_caretVisible = false; // current blink phase
    QTimer m_caretTimer;
    TextRenderer m_textRenderer; // keeps the last font between paints
    EditCommands m_editCommands{m_editor};
    PartInteraction m_partInteraction{m_editor}; // clicks, drags and keys on page parts

    // The Edit menu's clipboard and selection commands (ViewEditCommands.cpp).
    bool editCommandState(int commandId, CommandState *state) const;
    bool runEditCommand(int commandId);
};

} // namespace melonta
