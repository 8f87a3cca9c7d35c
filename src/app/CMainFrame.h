#pragma once
// The editor's main window: menus, toolbars, the symbol palette dock, the
// status bar with its six panes, and one child window per open score. Every
// command is one QAction keyed by its id; the active score view gets each
// command first, the frame handles files, windows, bars and help itself.

#include "controls/CommandTarget.h"

#include <QHash>
#include <QMainWindow>
#include <QMessageBox>
#include <cstdint>
#include <functional>
#include <memory>

class QActionGroup;
class QComboBox;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace melonta {

class CChildFrame;
class CMelontaDoc;
class CommandTarget;
class InputState;
class KeyTranslationTable;
class RecentFiles;

class CMainFrame final : public QMainWindow {
    Q_OBJECT
public:
    // Status bar panes in order: prompts, caret position, input mode and
    // the three lock keys.
    enum StatusPane { PanePrompt, PaneCaret, PaneMode, PaneCaps, PaneNum, PaneScroll, PaneCount };

    // `keys` is the program's key translation table (ProgramServices), which
    // must outlive the frame: the note-mode buttons are drawn from it.
    explicit CMainFrame(KeyTranslationTable &keys, QWidget *parent = nullptr);
    ~CMainFrame() override;

    // The frame of the running editor (nullptr before it exists).
    static CMainFrame *instance();

    QAction *action(int commandId) const;
    QMdiArea *mdiArea() const { return m_mdi; }
    CChildFrame *activeChild() const;
    QList<CChildFrame *> childFrames() const;
    QToolBar *mainToolBar() const { return m_mainBar; }
    QToolBar *partToolBar() const { return m_partBar; }
    QToolBar *formatToolBar() const { return m_formatBar; }
    QDockWidget *symbolPaletteDock() const { return m_paletteDock; }
    QTabWidget *symbolPaletteTabs() const { return m_paletteTabs; }
    RecentFiles &recentFiles() const { return *m_recent; }
    InputState &inputState() const { return *m_input; }
    // Format boxes: text font 2015, text size 2016, note font 2017, note size 2018.
    QComboBox *formatBox(int controlId) const;
    QToolButton *colourButton() const { return m_colourButton; }
    // The colour typed characters get (0x00BBGGRR); a selection takes it too.
    void setCurrentColour(uint32_t colour);

    // True while menu 129 (a score is open) is shown, false for menu 128.
    bool showsScoreMenus() const { return m_scoreMenus; }
    // Top-level menu titles currently in the menu bar.
    QStringList menuTitles() const;
    // The context menu every score view shows on a right click.
    QMenu *viewContextMenu() const { return m_contextMenu; }

    // --- status bar -----------------------------------------------------------
    QString statusPaneText(int pane) const;
    // Pane 1: caret row and column, glyph code at the caret, its page and the page count.
    void setCaretStatus(int row, int column, unsigned glyphCode, int page, int pageCount);
    // The key translation table built from the stored keyboard map.
    KeyTranslationTable &keyTranslationTable() const { return m_keyTable; }

    // --- files ------------------------------------------------------------------
    CChildFrame *newScore();
    // Opens a score in a new window (or activates the window that has it).
    // Errors are shown to the user; nullptr when nothing was opened.
    CChildFrame *openScore(const QString &path);
    // Scores a later start of the program handed over: the window comes to
    // the front and opens them as from the File menu.
    void openHandedFiles(const QStringList &paths);
    bool saveScore(CChildFrame *child);
    bool saveScoreAs(CChildFrame *child);
    // A score read back from a recovery file, in a new window; `name` is
    // shown when the score has no file yet.
    CChildFrame *openRecovered(std::unique_ptr<CMelontaDoc> document, const QString &name);
    // Closes a score window, asking first when it has unsaved changes;
    // false when the user cancelled or saving failed.
    bool closeScore(CChildFrame *child);
    // Asks about every modified score; false when the user cancelled.
    bool closeAllScores();

    // What the user is asked; tests replace these to answer without dialogs.
    using FileDialog = std::function<QString(bool save, const QString &suggestedPath)>;
    using SaveQuestion = std::function<QMessageBox::StandardButton(const QString &title)>;
    void setFileDialog(FileDialog dialog) { m_fileDialog = std::move(dialog); }
    void setSaveQuestion(SaveQuestion question) { m_saveQuestion = std::move(question); }
    static QString saveQuestionText(const QString &title);

    // Runs a command as a menu click would (also for tests).
    void runCommand(int commandId);
    // Sets every action's enabled and checked state from the active score.
    void updateActions();

    // The manual (shown in the help window) and the folders of the shipped
    // documents and example scores (opened with the desktop); empty when
    // not shipped.
    static QString manualPath();
    static QString docsFolder();
    static QString examplesFolder();
    // Opens a folder or file with the desktop; when that fails the user is
    // told where it is.
    using UrlOpener = std::function<bool(const QUrl &)>;
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

public slots:
    void showAbout();

signals:
    // A score window opened or closed (menus have switched already).
    void scoreWindowsChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct CommandInfo;
    void createActions();
    void createMenus();
    void createToolBars();
    void createFormatBar();
    void createStatusBar();
    void createPaletteDock();
    // A palette button clicked (Shift: keep armed) or double-clicked.
    void paletteSymbolClicked(uint16_t code, bool keepArmed);
    void paletteSymbolDoubleClicked(uint16_t code);
    // The code input dialog over the active score (F11).
    void openCodeInput();
    // The keyboard definition dialog; saving stores the map and rebuilds the
    // key translation table (even when the store failed, after the message).
    void editKeyboardMap();
    QAction *addAction(int id, const QString &text, const QString &prompt, const QList<QKeySequence> &keys = {},
                       bool checkable = false);
    void showMenuSet(bool score);
    void rebuildWindowMenu();
    void rebuildRecentFiles();
    void activateChild(QMdiSubWindow *window);
    void adoptChild(CChildFrame *child);
    bool handleFrameCommand(int id);
    // Page setup, print, preview, image export and word count of the active score.
    void runOutputCommand(int id);
    CommandState frameCommandState(int id) const;
    CommandTarget *activeTarget() const;
    void updateInputStatus();
    QString modeStatusText() const;
    void refreshLockPanes();
    void setLockPane(int pane, bool on);
    void scheduleUpdate();
    void openWithDialog();
    void openRecent(int index);
    bool writeScore(CChildFrame *child, const QString &path);
    // The outcome of a background save: the error, or the recent-file list.
    void saveFinished(CChildFrame *child, const QString &path, const QString &error);
    // Blocks (with a progress dialog when it takes long) until the score's
    // pending saves have been written and reported.
    void waitForSaves(CChildFrame *child);
    // Shows how far long saves are in the status bar while any runs.
    void showSaveProgress();
    void runFormatBox(int controlId);
    void applyFormatToView(uint32_t flags);
    void chooseColour();
    void openShippedFolder(const QString &folder, const QString &what);

    static CMainFrame *s_instance;

    QMdiArea *m_mdi = nullptr;
    QHash<int, QAction *> m_actions;
    QList<QMenu *> m_noScoreMenus;
    QList<QMenu *> m_scoreMenuList;
    QMenu *m_windowMenu = nullptr;
    QMenu *m_contextMenu = nullptr;
    QList<QMenu *> m_recentMenus; // the File menus that list recent files
    bool m_scoreMenus = false;
    QToolBar *m_mainBar = nullptr;
    QToolBar *m_partBar = nullptr;
    QToolBar *m_formatBar = nullptr;
    QDockWidget *m_paletteDock = nullptr;
    QTabWidget *m_paletteTabs = nullptr;
    QHash<int, QComboBox *> m_formatBoxes;
    QHash<int, QAction *> m_formatBoxActions;
    QToolButton *m_colourButton = nullptr;
    QLabel *m_panes[PaneCount] = {};
    std::unique_ptr<RecentFiles> m_recent;
    KeyTranslationTable &m_keyTable;
    InputState *m_input = nullptr;
    int m_untitledCounter = 0;
    bool m_updateScheduled = false;
    bool m_lockStatesReadable = false;
    FileDialog m_fileDialog;
    SaveQuestion m_saveQuestion;
    UrlOpener m_urlOpener;
    QTimer *m_saveProgressTimer = nullptr;
    int m_saveProgressTicks = 0;
};

} // namespace melonta
