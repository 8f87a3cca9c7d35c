#pragma once
// Typing a glyph by its code: a four-digit hexadecimal box with a preview of
// the glyph, or a pick from the glyph grid. "输入" (or Enter) sends the code
// to the target as a character that skips key translation; the dialog stays
// open for the next one.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QLineEdit;
class QPushButton;

namespace melonta {

class CScrollWnd;

// The value of a hexadecimal code text; ok is false (and the value 0) when a
// character is not a hexadecimal digit. An empty text is 0 and ok.
uint32_t parseCodeText(const QString &text, bool *ok);

class CodeInputDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxDigits = 4;

    // send receives each code entered.
    CodeInputDialog(std::function<void(uint16_t)> send, QWidget *parent = nullptr);

    uint32_t currentCode() const { return m_code; }
    QLineEdit *codeBox() const { return m_codeBox; }
    QLineEdit *preview() const { return m_preview; }
    CScrollWnd *grid() const { return m_grid; }
    QPushButton *enterButton() const { return m_enter; }
    QPushButton *clearButton() const { return m_clear; }

    // "输入": the current code goes to the target.
    void enterCode();
    // A grid pick: the code fills the box; a double click also enters it.
    void glyphPicked(uint16_t code, bool doubleClick);

private:
    void codeTextChanged(const QString &text);

    std::function<void(uint16_t)> m_send;
    QLineEdit *m_codeBox = nullptr;
    QLineEdit *m_preview = nullptr;
    CScrollWnd *m_grid = nullptr;
    QPushButton *m_enter = nullptr;
    QPushButton *m_clear = nullptr;
    uint32_t m_code = 0;
};

} // namespace melonta
