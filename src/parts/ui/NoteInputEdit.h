#pragma once
// The text field of the part property sheet. Besides plain text it takes
// notes: in a note-input mode every typed key becomes the glyph the
// keyboard map assigns to it in that mode, and a right click offers the
// note modes and code input next to the field's own editing commands.

#include <QLineEdit>
#include <cstdint>

class QMenu;

namespace melonta {

class NoteInputEdit final : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kPlainText = -1;
    static constexpr int kLastMode = 4; // sixty-fourth notes

    explicit NoteInputEdit(QWidget *parent = nullptr);

    // -1 plain text, 0 quarter, 1 eighth, 2 sixteenth, 3 thirty-second,
    // 4 sixty-fourth note input.
    int mode() const { return m_mode; }
    void setMode(int mode);

    // The character typed for c in the current mode: the glyph of key
    // c mod 127 in note input (0 when the map has none), c itself in plain
    // text.
    char16_t translate(char16_t c) const;

    // The field's commands: the note modes (32792-32796), undo, copy, cut,
    // paste and code input (32810). Answers whether the id is one of them.
    bool runCommand(int commandId);

    // The right-click menu of the note modes, with its enable and check
    // states as they are now; the caller owns it.
    QMenu *createNoteMenu(QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void runCodeInput();

    int m_mode = kPlainText;
};

} // namespace melonta
