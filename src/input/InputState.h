#pragma once
// What typing produces right now, shared by every open score: plain text,
// one of the five note durations or smart input, and the format and colour
// typed characters receive. The main frame's toolbars and status bar show it;
// the score view reads it for every typed character.

#include "document/LogFont.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

namespace melonta {

// The texts of the seven input-mode commands, in the order normal text,
// quarter, eighth, sixteenth, thirty-second, sixty-fourth, smart.
struct InputModeTexts {
    const char16_t *menuText; // empty for toolbar-only commands
    const char16_t *statusText; // status pane 2
    const char16_t *prompt; // status tip and tooltip, split at '\n'
};

class InputState final : public QObject {
    Q_OBJECT
public:
    static constexpr int kDurationCount = 5;
    static constexpr int kNormalTextMode = 0; // index into modeTexts()
    static constexpr int kSmartMode = 6;
    // The point sizes both size boxes offer.
    static constexpr std::array<int, 27> kSizes{6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                20, 22, 24, 26, 28, 30, 32, 34, 36, 40, 48, 60, 72};
    static constexpr int kInitialTextSizeEntry = 6; // 12 points
    static constexpr int kInitialNoteSizeEntry = 16; // 24 points

    // Starts in quarter-note input with the notation font "Melonta" at 24
    // points as the current format, so typing works before any mode command.
    explicit InputState(QObject *parent = nullptr);

    // The one input state of the program (the main frame's).
    static InputState &instance();

    static const std::array<InputModeTexts, 7> &modeTexts();

    bool noteInput() const { return m_noteInput; }
    int durationIndex() const { return m_durationIndex; }
    bool smartInput() const { return m_smartInput; }
    QString statusText() const { return m_statusText; }
    // The note-font and note-size boxes are shown (else the text pair).
    bool noteBoxesShown() const { return m_noteBoxesShown; }

    // The record typed characters receive, or nullptr when none is set (the
    // new cell then keeps the format of the cell at the caret).
    const LogFont *currentFormat() const;
    // Replaces the record that is current (note or text format); sets the
    // note format as current when none is.
    void setCurrentFormat(const LogFont &font);
    bool currentIsNoteFormat() const { return m_current == Current::Note; }
    const LogFont &noteFormat() const { return m_noteFormat; }
    const LogFont &textFormat() const { return m_textFormat; }
    void setNoteFormat(const LogFont &font);
    void setTextFormat(const LogFont &font);

    uint32_t currentColour() const { return m_currentColour; }
    void setCurrentColour(uint32_t colour);

    // A palette symbol picked and not yet placed (0: none).
    uint16_t pendingKind() const { return m_pendingKind; }
    bool keepArmed() const { return m_keepArmed; }
    void setPendingKind(uint16_t kind, bool keepArmed = false);

    // --- mode commands --------------------------------------------------------
    // Normal text input: translation and smart input off, text format current.
    void selectNormalText();
    // The switching half of a duration command (the view had nothing
    // selected to change): duration d in note input, smart input off.
    void selectDuration(int durationIndex);
    // Smart input: quarter-note translation with regrouping after each key.
    void selectSmart();

    // Pressed states of the toolbar buttons.
    bool normalTextPressed() const { return !m_noteInput && !m_smartInput; }
    bool durationPressed(int index) const { return m_noteInput && !m_smartInput && m_durationIndex == index; }
    bool smartPressed() const { return m_smartInput; }

    // Takes over the format of the text at the caret: a notation record
    // switches to note input (keeping duration and smart input), any other
    // to normal text input; the record and colour become current.
    void syncFormat(const LogFont &font, uint32_t colour);

    // Note-font box entry of a face: the digit at its eighth character, or 0.
    static int noteFontEntry(const QString &face);
    // Face for a note-font box entry: "Melonta", "Melonta1", "Melonta2".
    static QString noteFontFace(int entry);
    // Entry of the size boxes for a record height (pixels at 96 dpi), or -1
    // when the size is not offered.
    static int sizeEntryForHeight(int32_t lfHeight);
    // lfHeight for a size-box entry at 96 dpi.
    static int32_t heightForSizeEntry(int entry);

signals:
    // Mode, status text, boxes or format changed: refresh toolbars, status
    // pane 2 and the views' input-method switch.
    void changed();

private:
    enum class Current { None, Note, Text };
    void setStatusText(const QString &text);

    bool m_noteInput = true;
    int m_durationIndex = 0;
    bool m_smartInput = false;
    bool m_noteBoxesShown = true;
    Current m_current = Current::Note;
    LogFont m_noteFormat;
    LogFont m_textFormat;
    uint32_t m_currentColour = 0;
    uint16_t m_pendingKind = 0;
    bool m_keepArmed = false;
    QString m_statusText;
};

} // namespace melonta
