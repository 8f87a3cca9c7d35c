#pragma once
// The editing commands of one score view, kept apart from the widget so they
// can be used and tested without a window: typing, deleting, regrouping,
// caret moves and clicks, format changes, margins, undo and redo. Every edit
// ends the same way (finishEdit): parts follow their cells, the page count is
// checked, the caret is placed and an undo step is recorded. The view turns
// events into these calls and follows the signals with scrolling, caret and
// repainting. Later commands (clipboard, part interaction, palette, playback,
// paragraph sheet) take the editor and end their edits through finishEdit.

#include "document/Box.h"
#include "document/ScoreText.h"

#include <QObject>
#include <array>
#include <cstdint>

namespace melonta {

class CMelontaDoc;
class InputState;
struct LogFont;

// Where Home, End and their Ctrl forms move the caret.
enum class CaretEdge { RowStart, RowEnd, TextStart, TextEnd };

class ScoreEditor final : public QObject {
    Q_OBJECT
public:
    static constexpr int kHighlightSlots = 16;

    // Neither is owned; both must outlive the editor.
    ScoreEditor(CMelontaDoc &document, InputState &input, QObject *parent = nullptr);

    CMelontaDoc &document() const { return m_document; }
    ScoreText &text() const;
    InputState &input() const { return m_input; }

    // The first time: the parts attach to their cells and the document's
    // first undo step is taken. Every time: the document takes the text's
    // page count. Answers whether this was the first time.
    bool start();
    bool started() const { return m_started; }

    // --- typing and deleting ------------------------------------------------
    // The character handler: a code word after key translation. Codes the
    // keyboard map leaves empty type nothing.
    void typeCharacter(uint32_t codeWord);
    // Translates one typed UTF-16 unit through the input mode, then types it.
    void typeKey(uint32_t character, bool shiftHeld = false);
    // Backspace (8) or Delete (46) on the text.
    void deleteKey(int keyCode);
    // Page Up / Page Down: smart regrouping with cycling.
    void regroupKey();

    // --- caret and selection ------------------------------------------------------
    // Arrow keys. Without `extend` the selection collapses and the caret
    // moves; with it (Shift) the anchor stays and the selection grows.
    void moveCaret(CaretDirection direction, bool extend = false);
    // Home / End (row) and Ctrl+Home / Ctrl+End (text).
    void moveCaretToEdge(CaretEdge edge, bool extend = false);
    // A click (`press`) or a drag to a document point.
    void pointAt(const QPointF &documentPoint, bool press);

    // --- formats -----------------------------------------------------------------------
    // Apply-format request (argument font, or the duration index with flag
    // 0x2000) on the selection; > 0 when a cell changed.
    int applyFormat(const LogFont &argument, uint32_t flags, int mode = 0);
    int applyDurationToSelection(int durationIndex);

    // --- page -----------------------------------------------------------------------------
    // New margins in document units. While dragging only the page model
    // changes; on release the text is laid out again and a step recorded.
    void setMargins(const Box &margins, bool released);

    // --- history --------------------------------------------------------------------------
    void undo();
    void redo();

    // --- highlights (playback, part dragging) --------------------------------------------
    // Cell index highlighted in slot (-1 clears it); out-of-range slots are
    // ignored.
    void setPlayHighlight(int slot, int cellIndex);
    int playHighlight(int slot) const;
    const std::array<int, kHighlightSlots> &playHighlights() const { return m_playHighlights; }

    // The one ending of every edit: parts follow their cells, the page count
    // is checked, the caret placed and, when asked, an undo step recorded.
    // `textPageCount` is the page count the edit left the text with.
    void finishEdit(int textPageCount, bool recordStep);

signals:
    // The document's page count changed: the scrolled area must follow.
    void pageCountChanged();
    // The caret moved (or must be shown again): place it and scroll to it.
    void caretMoved();
    // After undo or redo: the restored text starts with its caret at the
    // beginning, hidden until the user moves it.
    void caretHidden();
    // Something drawn changed.
    void repaintNeeded();
    // The document changed or a step was restored (undo state, modified mark).
    void edited();

private:
    void checkPageCount(int textPageCount);
    void showRestoredStep();
    void takeFormatFromCaret();

    CMelontaDoc &m_document;
    InputState &m_input;
    bool m_started = false;
    std::array<int, kHighlightSlots> m_playHighlights;
};

} // namespace melonta
