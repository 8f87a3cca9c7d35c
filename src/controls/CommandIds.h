#pragma once
// Every command of the editor has a fixed number: menus, toolbars, the view's
// context menu and the accelerators all refer to commands by these ids, and
// the main window keeps one QAction per id (CMainFrame::action(id)).

namespace melonta::cmd {

// File
inline constexpr int FileNew = 57600; // 新建, Ctrl+N
inline constexpr int FileOpen = 57601; // 打开, Ctrl+O
inline constexpr int FileClose = 57602; // 关闭
inline constexpr int FileSave = 57603; // 保存, Ctrl+S
inline constexpr int FileSaveAs = 57604; // 另存为
inline constexpr int FilePageSetup = 57606; // 页面设置
inline constexpr int FilePrint = 57607; // 打印, Ctrl+P
inline constexpr int FilePrintPreview = 57609; // 打印预览
inline constexpr int FileMru1 = 57616; // recent files: FileMru1 .. FileMru1 + 3
inline constexpr int RecentFileCount = 4;
inline constexpr int AppExit = 57665; // 退出
inline constexpr int ExportImage = 32808; // 导出图片格式
inline constexpr int ExportMusicXml = 32950; // 导出 MusicXML

// Edit
inline constexpr int EditCopy = 57634; // Ctrl+C, Ctrl+Insert
inline constexpr int EditCut = 57635; // Ctrl+X, Shift+Delete
inline constexpr int EditPaste = 57637; // Ctrl+V, Shift+Insert
inline constexpr int EditUndo = 57643; // Ctrl+Z, Alt+Backspace
inline constexpr int EditRedo = 57644; // Ctrl+Y
inline constexpr int EditDelete = 32814; // 删除
inline constexpr int SelectAllCells = 32822; // 全选(字符), Ctrl+F
inline constexpr int SelectAllParts = 32824; // 全选(部件), Ctrl+B
inline constexpr int SelectAll = 32850; // 全选(所有), Ctrl+A
inline constexpr int AlignDistributed = 32866; // 分散对齐, Ctrl+J
inline constexpr int AlignLeft = 32867; // 靠左对齐, Ctrl+L
inline constexpr int CtrlAltJ = 32861; // Ctrl+Alt+J (accelerator only)
inline constexpr int PartFrontLayer = 32781;
inline constexpr int PartBackLayer = 32783;
inline constexpr int PartLock = 32806;
inline constexpr int EditSettings = 32819; // 编辑设置
inline constexpr int FontSettings = 32774; // 字体设置

// Part alignment (part toolbar) and part properties
inline constexpr int PartSameSize = 32826;
inline constexpr int PartAlignLeft = 32827; // Ctrl+Left
inline constexpr int PartAlignRight = 32828; // Ctrl+Right
inline constexpr int PartAlignTop = 32829; // Ctrl+Up
inline constexpr int PartAlignBottom = 32830; // Ctrl+Down
inline constexpr int PartSameWidth = 32833;
inline constexpr int PartSameHeight = 32834;
inline constexpr int PartProperties = 32791; // 部件属性
inline constexpr int ParagraphProperties = 32838; // 段落属性

// Input modes and format toolbar
inline constexpr int ModeText = 32801; // F4
inline constexpr int ModeQuarter = 32792; // F5
inline constexpr int ModeEighth = 32793; // F6
inline constexpr int ModeSixteenth = 32794; // F7
inline constexpr int ModeThirtySecond = 32795; // F8
inline constexpr int ModeSixtyFourth = 32796; // F9
inline constexpr int ModeSmart = 32797; // F10
inline constexpr int CodeInput = 32810; // F11
inline constexpr int TextFontBox = 2015;
inline constexpr int TextSizeBox = 2016;
inline constexpr int NoteFontBox = 2017;
inline constexpr int NoteSizeBox = 2018;
inline constexpr int FormatBold = 32788;
inline constexpr int FormatItalic = 32789;
inline constexpr int FormatColour = 32842;

// View
inline constexpr int ZoomIn = 32771; // Ctrl+keypad plus
inline constexpr int ZoomOut = 32772; // Ctrl+keypad minus
inline constexpr int ZoomRestore = 32800; // Ctrl+keypad 0
inline constexpr int HandMode = 32841;
inline constexpr int ViewToolbar = 59392; // 常用工具栏
inline constexpr int ViewStatusBar = 59393; // 状态栏
inline constexpr int ViewFormatBar = 32802; // 字体工具栏
inline constexpr int ViewSymbolBar = 32805; // 符号工具栏

// Tools, playback, output
inline constexpr int KeyboardDefinition = 32851; // 键盘定义
inline constexpr int CopyToClipboard = 32859; // 复制到剪贴板 (region copy mode)
inline constexpr int WordCount = 32839; // 字数统计
inline constexpr int PlayAll = 4012;
inline constexpr int PlaySelection = 32847;

// Window
inline constexpr int WindowNew = 57648;
inline constexpr int WindowArrange = 57649;
inline constexpr int WindowCascade = 57650;
inline constexpr int WindowTile = 57651;
inline constexpr int PrevPane = 57681; // Shift+F6

// Help
inline constexpr int HelpManual = 32840; // 使用帮助
inline constexpr int HelpDownload = 32836; // 最新帮助下载
inline constexpr int SampleDownload = 32837; // 最新示例下载
inline constexpr int AppAbout = 57664; // 关于

} // namespace melonta::cmd
