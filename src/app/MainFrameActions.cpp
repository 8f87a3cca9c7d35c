// The main frame's commands, menus and bars: every command id gets one
// QAction here with its text, accelerators and prompt; menus 128 (no score
// open) and 129 (a score open) and the three toolbars are built from them.

#include "app/AppIcons.h"
#include "app/AppSettings.h"
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/ConfigDatabase.h"
#include "app/RecentFiles.h"
#include "controls/CommandIds.h"
#include "document/GlyphTables.h"
#include "document/UserMessages.h"
#include "input/InputState.h"
#include "input/KeyTranslationTable.h"
#include "input/ui/CodeInputDialog.h"
#include "input/ui/KeyboardDialog.h"
#include "input/ui/SymbolPalette.h"
#include "view/CMelontaView.h"
#include "view/editing/PartCommands.h"
#include "view/editing/ScoreEditor.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace melonta {
QAction *CMainFrame::addAction(int id, const QString &text, const QString &prompt, const QList<QKeySequence> &shortcuts,
                               bool checkable)
{
    auto *action = new QAction(text, this);
    action->setData(id);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    // A prompt is "status line text\ntooltip"; without a tooltip part the
    // menu text (without its mnemonic and accelerator) is the tooltip.
    const int split = prompt.indexOf(QLatin1Char('\n'));
    const QString statusTip = split < 0 ? prompt : prompt.left(split);
    QString toolTip = split < 0 ? QString() : prompt.mid(split + 1);
    if (toolTip.isEmpty()) {
        toolTip = text.section(QLatin1Char('\t'), 0, 0);
        toolTip.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
        toolTip.remove(QStringLiteral("..."));
    }
    action->setStatusTip(statusTip);
    action->setToolTip(toolTip);
    if (!shortcuts.isEmpty()) {
        action->setShortcuts(shortcuts);
    }
    // Menu texts carry their accelerator after a tab, as the menus show it.
    action->setText(text.section(QLatin1Char('\t'), 0, 0));
    if (text.contains(QLatin1Char('\t')) && shortcuts.isEmpty())
        action->setShortcut(QKeySequence(text.section(QLatin1Char('\t'), 1)));
    action->setCheckable(checkable);
    const QIcon icon = AppIcons::forCommand(id);
    if (!icon.isNull())
        action->setIcon(icon);
    if (checkable) {
        // A click, the menu and the accelerator flip the checked state and
        // then trigger; an assistive technology's Toggle on the toolbar
        // button only flips it. Running on the flip serves every path once;
        // updateActions then shows the command's own state again, with
        // signals blocked.
        connect(action, &QAction::toggled, this, [this, id] { runCommand(id); });
    } else {
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    }
    m_actions.insert(id, action);
    return action;
}

void CMainFrame::createActions()
{
    using Q = QKeySequence;
    // File
    addAction(cmd::FileNew, QStringLiteral("新建(&N)\tCtrl+N"), QStringLiteral("建立新的简谱文档\n新建"), {Q(Q::New)});
    addAction(cmd::FileOpen, QStringLiteral("打开(&O)...\tCtrl+O"), QStringLiteral("打开已有的简谱文档\n打开"),
              {Q(Q::Open)});
    addAction(cmd::FileClose, QStringLiteral("关闭(&C)"), QStringLiteral("关闭当前简谱文档\n关闭"));
    addAction(cmd::FileSave, QStringLiteral("保存(&S)\tCtrl+S"), QStringLiteral("保存当前简谱文档\n保存"),
              {Q(Q::Save)});
    addAction(cmd::FileSaveAs, QStringLiteral("另存为(&A)..."), QStringLiteral("用新名字保存当前简谱文档\n另存为"));
    addAction(cmd::ExportImage, QStringLiteral("导出图片格式(&B)"), QStringLiteral("把简谱的各页保存为图片\n导出图片"));
    addAction(cmd::ExportMusicXml, QStringLiteral("导出 MusicXML(&M)..."),
              QStringLiteral("把简谱保存为五线谱软件能打开的 MusicXML 文件\n导出 MusicXML"));
    addAction(cmd::FilePageSetup, QStringLiteral("页面设置(&R)..."), QStringLiteral("设置纸张和页边距\n页面设置"));
    addAction(cmd::FilePrint, QStringLiteral("打印(&P)...\tCtrl+P"), QStringLiteral("打印当前简谱\n打印"),
              {Q(Qt::CTRL | Qt::Key_P)});
    addAction(cmd::FilePrintPreview, QStringLiteral("打印预览(&V)"), QStringLiteral("显示整页打印效果\n打印预览"));
    for (int i = 0; i < cmd::RecentFileCount; ++i)
        addAction(cmd::FileMru1 + i, QString(), QStringLiteral("打开这个简谱文档"));
    addAction(cmd::AppExit, QStringLiteral("退出(&X)"), QStringLiteral("退出程序，提示保存文档\n退出"));

    // Edit
    addAction(cmd::EditUndo, QStringLiteral("撤消(&U)\tCtrl+Z"), QStringLiteral("撤消最后一步操作\n撤消"),
              {Q(Qt::CTRL | Qt::Key_Z), Q(Qt::ALT | Qt::Key_Backspace)});
    addAction(cmd::EditRedo, QStringLiteral("重做(&R)\tCtrl+Y"), QStringLiteral("重做撤消的操作\n重做"),
              {Q(Qt::CTRL | Qt::Key_Y)});
    addAction(cmd::EditCut, QStringLiteral("剪切(&T)\tCtrl+X"), QStringLiteral("剪切选定内容，放到剪贴板上\n剪切"),
              {Q(Qt::CTRL | Qt::Key_X), Q(Qt::SHIFT | Qt::Key_Delete)});
    addAction(cmd::EditCopy, QStringLiteral("复制(&C)\tCtrl+C"), QStringLiteral("复制选定内容，放到剪贴板上\n复制"),
              {Q(Qt::CTRL | Qt::Key_C), Q(Qt::CTRL | Qt::Key_Insert)});
    addAction(cmd::EditPaste, QStringLiteral("粘贴(&P)\tCtrl+V"), QStringLiteral("插入剪贴板内容\n粘贴"),
              {Q(Qt::CTRL | Qt::Key_V), Q(Qt::SHIFT | Qt::Key_Insert)});
    // Del itself belongs to the score view's key handling; the menu only shows it.
    addAction(cmd::EditDelete, QStringLiteral("删除(&D)"), QStringLiteral("删除选定的音符和部件\n删除"))
        ->setText(QStringLiteral("删除(&D)\tDel"));
    addAction(cmd::SelectAllCells, QStringLiteral("全选(字符)(&F)\tCtrl+F"), QStringLiteral("选定所有字符\n全选字符"),
              {Q(Qt::CTRL | Qt::Key_F)});
    addAction(cmd::SelectAllParts, QStringLiteral("全选(部件)(&B)\tCtrl+B"), QStringLiteral("选定所有部件\n全选部件"),
              {Q(Qt::CTRL | Qt::Key_B)});
    addAction(cmd::SelectAll, QStringLiteral("全选(所有)(&F)\tCtrl+A"), QStringLiteral("选定所有字符和部件\n全选"),
              {Q(Qt::CTRL | Qt::Key_A)});
    addAction(cmd::AlignDistributed, QStringLiteral("分散对齐(&J)\tCtrl+J"),
              QStringLiteral("选定段落分散对齐\n分散对齐"), {Q(Qt::CTRL | Qt::Key_J)}, true);
    addAction(cmd::AlignLeft, QStringLiteral("靠左对齐(&L)\tCtrl+L"), QStringLiteral("选定段落靠左对齐\n靠左对齐"),
              {Q(Qt::CTRL | Qt::Key_L)}, true);
    addAction(cmd::CtrlAltJ, QString(), QString(), {Q(Qt::CTRL | Qt::ALT | Qt::Key_J)});
    addAction(cmd::PartFrontLayer, QStringLiteral("置于前层"), QStringLiteral("把当前部件放到音符前面\n前层"));
    addAction(cmd::PartBackLayer, QStringLiteral("置于后层"), QStringLiteral("把当前部件放到音符后面\n后层"));
    addAction(cmd::PartLock, QStringLiteral("锁定部件"), QStringLiteral("锁定或解锁当前部件\n锁定"));
    addAction(cmd::FontSettings, QStringLiteral("字体设置(&F)"), QStringLiteral("设置可选字体\n字体设置"));
    addAction(cmd::EditSettings, QStringLiteral("编辑设置(&E)"), QStringLiteral("设置显示、网格和行距\n编辑设置"));
    addAction(cmd::ParagraphProperties, QStringLiteral("段落属性"),
              QStringLiteral("设置选定音符的演奏和间距\n段落属性"));
    addAction(cmd::PartProperties, QStringLiteral("部件属性"), QStringLiteral("编辑当前部件\n部件属性"));

    // Part alignment
    addAction(cmd::PartAlignLeft, QStringLiteral("左对齐"), QStringLiteral("选定部件左边对齐\n左对齐"),
              {Q(Qt::CTRL | Qt::Key_Left)});
    addAction(cmd::PartAlignRight, QStringLiteral("右对齐"), QStringLiteral("选定部件右边对齐\n右对齐"),
              {Q(Qt::CTRL | Qt::Key_Right)});
    addAction(cmd::PartAlignTop, QStringLiteral("顶端对齐"), QStringLiteral("选定部件顶端对齐\n顶端对齐"),
              {Q(Qt::CTRL | Qt::Key_Up)});
    addAction(cmd::PartAlignBottom, QStringLiteral("底端对齐"), QStringLiteral("选定部件底端对齐\n底端对齐"),
              {Q(Qt::CTRL | Qt::Key_Down)});
    addAction(cmd::PartSameWidth, QStringLiteral("相同宽度"), QStringLiteral("选定部件宽度相同\n相同宽度"));
    addAction(cmd::PartSameHeight, QStringLiteral("相同高度"), QStringLiteral("选定部件高度相同\n相同高度"));
    addAction(cmd::PartSameSize, QStringLiteral("相同大小"), QStringLiteral("选定部件大小相同\n相同大小"));

    // Input modes: texts and prompts of the input state; F4 to F10.
    const auto &modes = InputState::modeTexts();
    const int modeIds[] = {cmd::ModeText,         cmd::ModeQuarter,     cmd::ModeEighth, cmd::ModeSixteenth,
                           cmd::ModeThirtySecond, cmd::ModeSixtyFourth, cmd::ModeSmart};
    const Qt::Key modeKeys[] = {Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10};
    for (int i = 0; i < 7; ++i) {
        QString text = QString::fromUtf16(modes[i].menuText);
        if (text.isEmpty())
            text = QString::fromUtf16(modes[i].statusText);
        addAction(modeIds[i], text, QString::fromUtf16(modes[i].prompt), {Q(modeKeys[i])}, true);
    }
    addAction(cmd::CodeInput, QStringLiteral("编码输入"), QStringLiteral("十六进制编码输入\n编码输入 快捷键  F11"),
              {Q(Qt::Key_F11)});

    // Format toolbar buttons
    addAction(cmd::FormatBold, QStringLiteral("粗体"), QStringLiteral("粗体\n粗体"), {}, true);
    addAction(cmd::FormatItalic, QStringLiteral("斜体"), QStringLiteral("斜体\n斜体"), {}, true);

    // View
    addAction(cmd::ViewToolbar, QStringLiteral("常用工具栏(&T)"), QStringLiteral("显示或隐藏工具栏\n显隐工具栏"), {},
              true);
    addAction(cmd::ViewFormatBar, QStringLiteral("字体工具栏(&F)"), QStringLiteral("显示或隐藏字体工具栏\n字体工具栏"),
              {}, true);
    addAction(cmd::ViewSymbolBar, QStringLiteral("符号工具栏(&S)"), QStringLiteral("显示或隐藏符号工具栏\n符号工具栏"),
              {}, true);
    addAction(cmd::ViewStatusBar, QStringLiteral("状态栏(&S)"), QStringLiteral("显示或隐藏状态栏\n显隐状态栏"), {},
              true);
    addAction(cmd::ZoomIn, QStringLiteral("放大显示"), QStringLiteral("放大显示\n放大"),
              {Q(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))});
    addAction(cmd::ZoomOut, QStringLiteral("缩小显示"), QStringLiteral("缩小显示\n缩小"),
              {Q(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))});
    addAction(cmd::ZoomRestore, QStringLiteral("还原显示"), QStringLiteral("按原始大小显示\n还原"),
              {Q(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_0))});
    addAction(cmd::HandMode, QStringLiteral("手形工具"), QStringLiteral("用鼠标拖动页面\n手形工具"), {}, true);

    // Tools and playback
    addAction(cmd::KeyboardDefinition, QStringLiteral("键盘定义(&K)"), QStringLiteral("定义音符输入的键盘\n键盘定义"));
    addAction(cmd::CopyToClipboard, QStringLiteral("复制到剪贴板"),
              QStringLiteral("把简谱或一个区域复制到剪贴板\n复制到剪贴板"), {}, true);
    addAction(cmd::WordCount, QStringLiteral("字数统计(&C)"), QStringLiteral("统计字符、部件和页数\n字数统计"));
    addAction(cmd::PlayAll, QStringLiteral("播放所有"), QStringLiteral("播放所有\n播放所有乐曲 "));
    addAction(cmd::PlaySelection, QStringLiteral("播放选定"), QStringLiteral("播放选定的音符\n播放选定"));

    // Window
    addAction(cmd::WindowNew, QStringLiteral("新建窗口(&N)"), QStringLiteral("为当前文档打开另一个窗口\n新建窗口"));
    addAction(cmd::WindowCascade, QStringLiteral("层叠(&C)"), QStringLiteral("层叠排列窗口\n层叠窗口"));
    addAction(cmd::WindowTile, QStringLiteral("平铺(&T)"), QStringLiteral("平铺排列窗口\n平铺窗口"));
    addAction(cmd::WindowArrange, QStringLiteral("排列图标(&A)"), QStringLiteral("排列最小化窗口的图标\n排列图标"));
    addAction(cmd::PrevPane, QString(), QString(), {Q(Qt::SHIFT | Qt::Key_F6)});

    // Help
    addAction(cmd::HelpManual, QStringLiteral("使用帮助"), QStringLiteral("打开使用帮助\n使用帮助"));
    addAction(cmd::HelpDownload, QStringLiteral("最新帮助下载"),
              QStringLiteral("打开随程序安装的帮助文档文件夹\n最新帮助下载"));
    addAction(cmd::SampleDownload, QStringLiteral("最新示例下载"),
              QStringLiteral("打开随程序安装的示例简谱文件夹\n最新示例下载"));
    addAction(cmd::AppAbout, QStringLiteral("关于 Brelot(&A)..."), QStringLiteral("显示程序信息、版本号和版权\n关于"));

    // Accelerators without a menu item still need to live in the window.
    for (QAction *action : std::as_const(m_actions))
        QMainWindow::addAction(action);
}

void CMainFrame::createMenus()
{
    auto menu = [this](const QString &title) {
        auto *m = new QMenu(title, this);
        connect(m, &QMenu::aboutToShow, this, &CMainFrame::updateActions);
        return m;
    };
    auto add = [this](QMenu *m, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == 0)
                m->addSeparator();
            else
                m->addAction(action(id));
        }
    };
    auto addRecent = [this](QMenu *m) {
        for (int i = 0; i < cmd::RecentFileCount; ++i)
            m->addAction(action(cmd::FileMru1 + i));
        m_recentMenus.append(m);
    };

    // Menu 128: no score open.
    QMenu *file = menu(QStringLiteral("文件(&F)"));
    add(file, {cmd::FileNew, cmd::FileOpen, 0});
    addRecent(file);
    add(file, {0, cmd::AppExit});
    QMenu *view = menu(QStringLiteral("查看(&V)"));
    add(view, {cmd::ViewToolbar, cmd::ViewFormatBar, cmd::ViewSymbolBar, cmd::ViewStatusBar});
    QMenu *help = menu(QStringLiteral("帮助(&H)"));
    add(help, {cmd::HelpManual, cmd::HelpDownload, cmd::SampleDownload, 0, cmd::AppAbout});
    m_noScoreMenus = {file, view, help};

    // Menu 129: a score open.
    QMenu *scoreFile = menu(QStringLiteral("文件(&F)"));
    add(scoreFile, {cmd::FileNew, cmd::FileOpen, cmd::FileClose, cmd::FileSave, cmd::FileSaveAs, 0, cmd::ExportImage,
                    cmd::ExportMusicXml, 0, cmd::FilePageSetup, cmd::FilePrint, cmd::FilePrintPreview, 0});
    addRecent(scoreFile);
    add(scoreFile, {0, cmd::AppExit});
    QMenu *edit = menu(QStringLiteral("编辑(&E)"));
    add(edit, {cmd::EditUndo, cmd::EditRedo, 0, cmd::EditCut, cmd::EditCopy, cmd::EditPaste, cmd::EditDelete, 0,
               cmd::SelectAllCells, cmd::SelectAllParts, cmd::SelectAll});
    QMenu *format = menu(QStringLiteral("格式(&O)"));
    add(format, {cmd::FontSettings, cmd::EditSettings, 0, cmd::AlignLeft, cmd::AlignDistributed, 0,
                 cmd::ParagraphProperties, cmd::PartProperties});
    QMenu *tools = menu(QStringLiteral("工具(&T)"));
    add(tools, {cmd::KeyboardDefinition, cmd::CodeInput, 0, cmd::CopyToClipboard, cmd::WordCount});
    QMenu *scoreView = menu(QStringLiteral("查看(&V)"));
    add(scoreView, {cmd::ViewToolbar, cmd::ViewFormatBar, cmd::ViewSymbolBar, cmd::ViewStatusBar, 0, cmd::ZoomIn,
                    cmd::ZoomOut, cmd::ZoomRestore, cmd::HandMode});
    m_windowMenu = menu(QStringLiteral("窗口(&W)"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &CMainFrame::rebuildWindowMenu);
    rebuildWindowMenu();
    QMenu *scoreHelp = menu(QStringLiteral("帮助(&H)"));
    add(scoreHelp, {cmd::HelpManual, cmd::HelpDownload, cmd::SampleDownload, 0, cmd::AppAbout});
    m_scoreMenuList = {scoreFile, edit, format, tools, scoreView, m_windowMenu, scoreHelp};

    // Menu 130: the score view's context menu, commands routed like the menus'.
    m_contextMenu = menu(QStringLiteral("视图"));
    m_contextMenu->setObjectName(QStringLiteral("viewContextMenu"));
    add(m_contextMenu, {cmd::EditUndo,
                        cmd::EditRedo,
                        0,
                        cmd::EditCut,
                        cmd::EditCopy,
                        cmd::EditPaste,
                        cmd::EditDelete,
                        0,
                        cmd::ModeText,
                        cmd::ModeQuarter,
                        cmd::ModeEighth,
                        cmd::ModeSixteenth,
                        cmd::ModeThirtySecond,
                        cmd::CodeInput,
                        0,
                        cmd::AlignLeft,
                        cmd::AlignDistributed,
                        0,
                        cmd::PartProperties,
                        cmd::ParagraphProperties});

    rebuildRecentFiles();
    showMenuSet(false);
}

void CMainFrame::createToolBars()
{
    auto fill = [this](QToolBar *bar, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == 0)
                bar->addSeparator();
            else
                bar->addAction(action(id));
        }
    };
    m_mainBar = new QToolBar(QStringLiteral("常用工具栏"), this);
    m_mainBar->setObjectName(QStringLiteral("mainToolBar"));
    m_mainBar->setIconSize(QSize(24, 24));
    fill(m_mainBar, {cmd::FileNew,
                     cmd::FileOpen,
                     cmd::FileSave,
                     0,
                     cmd::EditCut,
                     cmd::EditCopy,
                     cmd::EditPaste,
                     0,
                     cmd::EditUndo,
                     cmd::EditRedo,
                     0,
                     cmd::ModeText,
                     0,
                     cmd::ModeQuarter,
                     cmd::ModeEighth,
                     cmd::ModeSixteenth,
                     cmd::ModeThirtySecond,
                     cmd::ModeSixtyFourth,
                     0,
                     cmd::ModeSmart,
                     0,
                     cmd::CodeInput,
                     0,
                     cmd::AlignLeft,
                     cmd::AlignDistributed,
                     0,
                     cmd::ParagraphProperties,
                     cmd::PartBackLayer,
                     cmd::PartFrontLayer,
                     cmd::PartLock,
                     0,
                     cmd::PlayAll,
                     cmd::PlaySelection,
                     0,
                     cmd::CopyToClipboard,
                     0,
                     cmd::ZoomRestore,
                     cmd::ZoomIn,
                     cmd::ZoomOut,
                     cmd::HandMode,
                     cmd::AppAbout,
                     cmd::FilePrint});
    addToolBar(Qt::TopToolBarArea, m_mainBar);

    m_partBar = new QToolBar(QStringLiteral("部件工具栏"), this);
    m_partBar->setObjectName(QStringLiteral("partToolBar"));
    m_partBar->setIconSize(QSize(20, 20));
    fill(m_partBar, {cmd::PartAlignLeft, cmd::PartAlignRight, cmd::PartAlignTop, cmd::PartAlignBottom, 0,
                     cmd::PartSameWidth, cmd::PartSameHeight, cmd::PartSameSize});
    addToolBar(Qt::BottomToolBarArea, m_partBar);

    createFormatBar();
}

void CMainFrame::createFormatBar()
{
    m_formatBar = new QToolBar(QStringLiteral("字体工具栏"), this);
    m_formatBar->setObjectName(QStringLiteral("formatToolBar"));
    m_formatBar->setIconSize(QSize(20, 20));
    m_formatBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_formatBar->addAction(action(cmd::FontSettings));

    auto box = [this](int id, int width) {
        auto *combo = new QComboBox(m_formatBar);
        combo->setObjectName(QStringLiteral("formatBox%1").arg(id));
        combo->setFixedWidth(width);
        combo->setMaxVisibleItems(12);
        combo->setFocusPolicy(Qt::ClickFocus);
        m_formatBoxes.insert(id, combo);
        m_formatBoxActions.insert(id, m_formatBar->addWidget(combo));
        connect(combo, &QComboBox::activated, this, [this, id] { runFormatBox(id); });
        return combo;
    };
    // The text pair and the note pair share two places; one pair is visible.
    QComboBox *textFont = box(cmd::TextFontBox, 140);
    QComboBox *noteFont = box(cmd::NoteFontBox, 140);
    QComboBox *textSize = box(cmd::TextSizeBox, 60);
    QComboBox *noteSize = box(cmd::NoteSizeBox, 60);
    Q_UNUSED(textFont);
    noteFont->addItems(
        {QStringLiteral("简谱字体"), QStringLiteral("简谱字体(紧凑)"), QStringLiteral("简谱字体(密集)")});
    for (int size : InputState::kSizes) {
        textSize->addItem(QStringLiteral("%1点").arg(size));
        noteSize->addItem(QStringLiteral("%1点").arg(size));
    }
    noteFont->setCurrentIndex(0);
    textSize->setCurrentIndex(InputState::kInitialTextSizeEntry);
    noteSize->setCurrentIndex(InputState::kInitialNoteSizeEntry);

    m_formatBar->addAction(action(cmd::FormatBold));
    m_formatBar->addAction(action(cmd::FormatItalic));
    m_colourButton = new QToolButton(m_formatBar);
    m_colourButton->setObjectName(QStringLiteral("colourButton"));
    m_colourButton->setToolTip(QStringLiteral("颜色"));
    m_colourButton->setStatusTip(QStringLiteral("设置选定内容和新输入字符的颜色"));
    connect(m_colourButton, &QToolButton::clicked, this, &CMainFrame::chooseColour);
    m_formatBar->addWidget(m_colourButton);
    // Its own row, so the boxes never fold into the main bar's overflow.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_formatBar);
}

void CMainFrame::createStatusBar()
{
    // Each pane is as wide as its sample text; pane 0 stretches and shows
    // "就绪" and the command prompts (status tips cover it while shown).
    static const char16_t *const samples[PaneCount] = {u"",
                                                       u"   行:1, 列:1                         第 1 页 / 共 1 页    ",
                                                       u"智能输入模式             ",
                                                       u" 高音 ",
                                                       u" 数字 ",
                                                       u" 滚动 "};
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    for (int i = 0; i < PaneCount; ++i) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("statusPane%1").arg(i));
        m_panes[i] = label;
        if (i == PanePrompt) {
            label->setMinimumWidth(300);
            label->setText(QStringLiteral("就绪"));
            bar->addWidget(label, 1);
        } else {
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromUtf16(samples[i])) + 8);
            bar->addPermanentWidget(label);
        }
    }
    m_panes[PaneCaret]->setText(QString::fromUtf16(samples[PaneCaret]));
}

void CMainFrame::createPaletteDock()
{
    m_paletteDock = new QDockWidget(QStringLiteral("符号工具栏"), this);
    m_paletteDock->setObjectName(QStringLiteral("symbolPaletteDock"));
    m_paletteDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_paletteTabs = new QTabWidget(m_paletteDock);
    m_paletteTabs->setObjectName(QStringLiteral("symbolPalette"));
    m_paletteTabs->setUsesScrollButtons(true);
    // The symbol rows come from the glyph tables of the installed services;
    // with other glyph lookups (some tests) the pages stay empty.
    const auto *tables = dynamic_cast<const GlyphTables *>(&TextServices::glyphs());
    const auto symbolCode = [tables](int category, int position) -> uint32_t {
        return tables ? tables->symbolCode(category, position) : 0;
    };
    SymbolPalette::fillTabs(
        *m_paletteTabs, symbolCode, [this](uint16_t code, bool keep) { paletteSymbolClicked(code, keep); },
        [this](uint16_t code) { paletteSymbolDoubleClicked(code); });
    m_paletteDock->setWidget(m_paletteTabs);
    addDockWidget(Qt::LeftDockWidgetArea, m_paletteDock);
}

void CMainFrame::paletteSymbolClicked(uint16_t code, bool keepArmed)
{
    InputState &input = inputState();
    // With cells selected the part is placed over them at once.
    if (CChildFrame *child = activeChild()) {
        if (PartCommands::placeOverSelection(child->view()->editor(), code) > 0) {
            input.setPendingKind(input.pendingKind(), keepArmed);
            return;
        }
    }
    input.setPendingKind(code, keepArmed);
}

void CMainFrame::paletteSymbolDoubleClicked(uint16_t code)
{
    CChildFrame *child = activeChild();
    if (!child)
        return;
    InputState &input = inputState();
    input.setPendingKind(0);
    if (!input.noteInput() && !input.smartInput())
        runCommand(cmd::ModeQuarter);
    // The glyph goes in as it is, without key translation.
    child->view()->editor().typeCharacter(code);
    child->view()->setFocus();
}

void CMainFrame::openCodeInput()
{
    CChildFrame *child = activeChild();
    if (!child)
        return;
    InputState &input = inputState();
    if (!input.noteInput() && !input.smartInput())
        runCommand(cmd::ModeQuarter);
    QPointer<CMelontaView> view = child->view();
    CodeInputDialog dialog(
        [view](uint16_t code) {
            if (view)
                view->editor().typeCharacter(code); // the code as it is, not translated
        },
        this);
    dialog.exec();
    if (view)
        view->setFocus();
}

void CMainFrame::editKeyboardMap()
{
    const ConfigDatabase &database = ConfigDatabase::instance();
    const QString name = QStringLiteral("\\keyboard\\key1.ipt");
    QByteArray stored(KeyTranslationTable::kBlobSize, '\0');
    int64_t copied = 0;
    if (!database.readBlob(AppSettings::section(), name, stored.data(), stored.size(), &copied))
        copied = 0;
    stored.truncate(qsizetype(copied));
    KeyboardDialog dialog(stored, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QByteArray &map = dialog.map();
    if (!database.writeBlob(AppSettings::section(), name, map.constData(), map.size()))
        UserMessages::show(ConfigDatabase::writeErrorMessage());
    m_keyTable.loadKeyboardMap(map);
}

void CMainFrame::showMenuSet(bool score)
{
    m_scoreMenus = score;
    menuBar()->clear();
    for (QMenu *m : score ? m_scoreMenuList : m_noScoreMenus)
        menuBar()->addMenu(m);
    action(cmd::ViewToolbar)->setText(score ? QStringLiteral("常用工具栏(&T)") : QStringLiteral("工具栏(&T)"));
}

void CMainFrame::rebuildRecentFiles()
{
    const QStringList files = m_recent->files();
    for (int i = 0; i < cmd::RecentFileCount; ++i) {
        QAction *entry = action(cmd::FileMru1 + i);
        entry->setVisible(i < files.size());
        entry->setText(m_recent->menuText(i));
        entry->setStatusTip(i < files.size() ? files.at(i) : QString());
    }
}

QStringList CMainFrame::menuTitles() const
{
    QStringList titles;
    for (QAction *a : menuBar()->actions())
        titles << a->text();
    return titles;
}

} // namespace melonta
