#pragma once
// Editing the keyboard map: which glyph each of the 95 printable keys gives
// in each of the five duration modes. The dialog works on its own copy of
// the stored 2540-byte map; the caller stores the copy and rebuilds the key
// translation table when the user saves.

#include <QByteArray>
#include <QDialog>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace melonta {

class CScrollWnd;

namespace KeyboardMapRows {
constexpr int kRows = 95; // keys 32 .. 126
// The name of the key with character code 32 + row.
QString keyName(int row);
// The glyph code of a row in a mode from a map copy (0 outside it).
uint16_t glyphOf(const QByteArray &map, int mode, int row);
void setGlyph(QByteArray &map, int mode, int row, uint16_t glyph);
} // namespace KeyboardMapRows

class KeyboardDialog final : public QDialog {
    Q_OBJECT
public:
    // map: the stored keyboard map (shorter maps are padded with zeros).
    explicit KeyboardDialog(const QByteArray &map, QWidget *parent = nullptr);

    const QByteArray &map() const { return m_map; }
    int mode() const;
    void setMode(int mode);
    int selectedRow() const { return m_row; }
    void selectRow(int row);
    // A glyph picked in the grid: the selected key gets it in the mode shown.
    void assignGlyph(uint16_t glyph);

    QTreeWidget *keyList() const { return m_list; }
    QLabel *codeLabel() const { return m_codeLabel; }
    QLineEdit *preview() const { return m_preview; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillCodes();
    void showSelected();

    QByteArray m_map;
    int m_row = 0;
    QComboBox *m_modes = nullptr;
    QTreeWidget *m_list = nullptr;
    QLabel *m_codeLabel = nullptr;
    QLineEdit *m_preview = nullptr;
    CScrollWnd *m_grid = nullptr;
};

} // namespace melonta
