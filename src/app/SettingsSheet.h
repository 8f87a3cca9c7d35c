#pragma once
// The settings sheet "系统设置:": the font list offered in the text-font box
// and the edit settings (line spacing of new scores, display switches, grid,
// wizard, automatic save, default part fonts). Values go to AppSettings on
// OK, page by page in order; "恢复默认值(&R)" stores its integers at once.
// After OK every open score takes the new line spacing and the views the
// new display switches.

#include "document/LogFont.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace melonta {

class AppSettings;
class CMainFrame;

// The font list: the configured faces on the left, the installed ones on
// the right, moved across and reordered with four buttons.
class FontListPage final : public QWidget {
    Q_OBJECT
public:
    FontListPage(AppSettings &settings, const QStringList &installedFaces, QWidget *parent = nullptr);

    QListWidget *fontList() const { return m_left; }
    QListWidget *availableList() const { return m_right; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *upButton() const { return m_up; }
    QPushButton *downButton() const { return m_down; }

    // Stores the left list as the font list.
    void apply();

private:
    void followRightSelection();
    void followLeftSelection();
    void addSelected();
    void removeSelected();
    void moveSelected(int step);

    AppSettings &m_settings;
    QListWidget *m_left;
    QListWidget *m_right;
    QPushButton *m_add;
    QPushButton *m_remove;
    QPushButton *m_up;
    QPushButton *m_down;
};

// Display switches, grid, line spacing, wizard, automatic save and the
// default fonts of new parts.
class EditPropPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFixedSpacingEntry = 4;

    explicit EditPropPage(AppSettings &settings, QWidget *parent = nullptr);

    // Control by id, for tests.
    QWidget *control(int id) const;

    // The range checks of the three number boxes: false, with the message
    // shown and the box focused, when one is outside its range.
    bool validate();
    // Stores the fonts and every value of the page.
    void apply();
    // "恢复默认值(&R)".
    void restoreDefaults();

private:
    void showSettings();
    void followSwitches();
    void choosePartFont(bool note);

    AppSettings &m_settings;
    // Note edit, text edit, default part note, default part text.
    std::array<LogFont, 4> m_fonts;
    QComboBox *m_lineSpacing;
    QSpinBox *m_lineValue;
    QCheckBox *m_showCR;
    QCheckBox *m_showDiv;
    QCheckBox *m_showRuler;
    QCheckBox *m_showGrid;
    QSpinBox *m_gridSize;
    QCheckBox *m_showGuide;
    QCheckBox *m_autoSave;
    QSpinBox *m_saveTime;
    QComboBox *m_inputStyle;
    QLabel *m_partNoteFace;
    QLabel *m_partTextFace;
    QLabel *m_noteEditFace;
    QLabel *m_textEditFace;
};

class SettingsSheet final : public QDialog {
    Q_OBJECT
public:
    enum Page { FontListPage = 0, EditPage = 1 };

    // `installedFaces` fills the right list of the font page (the system's
    // families when empty).
    SettingsSheet(AppSettings &settings, Page page, const QStringList &installedFaces = {}, QWidget *parent = nullptr);

    melonta::FontListPage *fontListPage() const { return m_fontPage; }
    EditPropPage *editPage() const { return m_editPage; }
    QTabWidget *tabs() const { return m_tabs; }

    void accept() override;

    // Commands 32774 and 32819: the sheet on its page; after OK the frame
    // and every open score follow the new settings.
    static bool run(CMainFrame &frame, Page page);
    // What follows an OK: text-font box and text format, key translation
    // table, view switches, the line spacing of every score (one undo step
    // each) and repainting.
    static void refreshAfterOk(CMainFrame &frame);

private:
    QTabWidget *m_tabs;
    melonta::FontListPage *m_fontPage;
    EditPropPage *m_editPage;
};

} // namespace melonta
