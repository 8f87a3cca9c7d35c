#pragma once
// The Edit menu's commands of one view over its ScoreEditor: cut, copy,
// paste and delete of cells and parts together, the select-all variants,
// paragraph alignment, layer order and locking of parts, and the line
// spacing the settings sheet re-applies. The clipboard itself belongs to the
// widget side; these commands take and give the element block and the text
// as plain data, so they run and are tested without a window.

#include <QByteArray>
#include <QString>
#include <optional>

namespace melonta {

class ScoreEditor;

// What the clipboard offers for a paste.
struct ClipboardOffer {
    std::optional<QByteArray> elementBlock; // the private element type
    std::optional<QString> text; // plain text from any program
    bool offersSomething() const { return elementBlock.has_value() || text.has_value(); }
};

class EditCommands final {
public:
    // The editor must outlive the commands.
    explicit EditCommands(ScoreEditor &editor);

    // Copy, cut and delete: some part is selected or the text selection is
    // not empty.
    bool canCopy() const;
    // Front, back and lock: a part is current.
    bool hasCurrentPart() const;
    // The check mark of the two alignment commands.
    bool caretParagraphIsDistributed() const;

    // The block of the selected cells and parts; the paste counter restarts.
    QByteArray copy();
    // Copy, then delete, as one undo step.
    QByteArray cut();
    // Inserts the element block (preferred) or the plain text at the caret.
    // A malformed block is refused with a message and changes nothing;
    // answers whether anything was pasted.
    bool paste(const ClipboardOffer &offer);
    // Selected parts and the text selection go; one undo step.
    void deleteSelection();

    void selectAllCells();
    void selectAllParts();
    void selectAll();

    // Line ends of the selection (or of the caret's paragraph) become
    // distributed (10) or left-aligned (13).
    void alignParagraphs(bool distributed);

    // The first selected part (in list order) moves to the end (front) or
    // the start (back) of the drawing order and becomes the only selected
    // and the current part.
    void moveToLayer(bool front);
    void toggleLock();

    // Every cell takes the line spacing of the settings; relayout, one step.
    void applyLineSpacingToAll(int preset, int value);

    // Pastes since the last copy (parts pasted without cells are offset by
    // five units per paste).
    int pasteCounter() const { return m_pasteCounter; }

    // Plain text from another program as the text model takes it: "\r\n",
    // "\r" and "\n" become one line end (13), a tab a space, and other
    // control codes are dropped.
    static QString normalisePastedText(const QString &text);

private:
    bool pasteBlock(const QByteArray &block);

    ScoreEditor &m_editor;
    int m_pasteCounter = 0;
};

} // namespace melonta
