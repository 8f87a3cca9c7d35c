#include "parts/ui/NoteInputEdit.h"

#include "controls/CommandIds.h"
#include "document/TextServices.h"
#include "input/ui/CodeInputDialog.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace melonta {

NoteInputEdit::NoteInputEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void NoteInputEdit::setMode(int mode)
{
    if (mode < kPlainText || mode > kLastMode)
        return;
    m_mode = mode;
    // Notes are typed with the plain keys; no input method composes them.
    setAttribute(Qt::WA_InputMethodEnabled, m_mode == kPlainText);
}

char16_t NoteInputEdit::translate(char16_t c) const
{
    if (m_mode == kPlainText)
        return c;
    const uint32_t entry = TextServices::keyboardMaps().entry(m_mode, static_cast<int>(c % 127));
    return static_cast<char16_t>(entry & 0xFFFF);
}

void NoteInputEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (m_mode == kPlainText || typed.isEmpty() || chord || typed.at(0).unicode() < 0x20
        || typed.at(0).unicode() == 0x7F) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QString glyphs;
    for (QChar unit : typed) {
        const char16_t glyph = translate(unit.unicode());
        if (glyph != 0) // a key the map leaves empty types nothing
            glyphs += QChar(glyph);
    }
    if (!glyphs.isEmpty())
        insert(glyphs);
    event->accept();
}

bool NoteInputEdit::runCommand(int commandId)
{
    switch (commandId) {
    case cmd::ModeQuarter:
    case cmd::ModeEighth:
    case cmd::ModeSixteenth:
    case cmd::ModeThirtySecond:
    case cmd::ModeSixtyFourth:
        setMode(commandId - cmd::ModeQuarter);
        return true;
    case cmd::EditUndo:
        undo();
        return true;
    case cmd::EditCopy:
        copy();
        return true;
    case cmd::EditCut:
        cut();
        return true;
    case cmd::EditPaste:
        paste();
        return true;
    case cmd::CodeInput:
        runCodeInput();
        return true;
    default:
        return false;
    }
}

QMenu *NoteInputEdit::createNoteMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("sbpop"));
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const bool clipboardText = clipboard && !clipboard->text().isEmpty();
    const auto add = [this, menu](int id, const QString &text, bool enabled) {
        QAction *action = menu->addAction(text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
        return action;
    };
    add(cmd::EditUndo, QStringLiteral("撤消(&U)\tCtrl+Z"), isUndoAvailable());
    add(cmd::EditCopy, QStringLiteral("复制(&C)\tCtrl+C"), hasSelectedText());
    add(cmd::EditCut, QStringLiteral("剪切(&T)\tCtrl+X"), hasSelectedText() && !isReadOnly());
    add(cmd::EditPaste, QStringLiteral("粘贴(&P)\tCtrl+V"), clipboardText && !isReadOnly());
    menu->addSeparator();
    const QString modes[] = {QStringLiteral("四分音符输入"), QStringLiteral("八分音符输入"),
                             QStringLiteral("十六分音符输入"), QStringLiteral("三十二分音符输入")};
    for (int i = 0; i < 4; ++i) {
        QAction *action = add(cmd::ModeQuarter + i, modes[i], true);
        action->setCheckable(true);
        action->setChecked(m_mode == i);
    }
    add(cmd::CodeInput, QStringLiteral("编码输入"), true);
    return menu;
}

void NoteInputEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // Plain text keeps the field's usual menu.
    if (m_mode == kPlainText) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu *menu = createNoteMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void NoteInputEdit::runCodeInput()
{
    QPointer<NoteInputEdit> field(this);
    CodeInputDialog dialog(
        [field](uint16_t code) {
            if (field)
                field->insert(QString(QChar(static_cast<char16_t>(code)))); // the code as it is
        },
        this);
    dialog.exec();
    if (field)
        field->setFocus();
}

} // namespace melonta
