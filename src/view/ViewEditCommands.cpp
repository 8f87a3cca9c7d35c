// The score view's clipboard, selection, alignment, layer and lock commands:
// enable rules and check marks, and the system clipboard around the
// widget-free EditCommands. The element block travels under its own MIME
// type; plain text from other programs is offered as text/plain.

#include "view/CMelontaView.h"

#include "controls/CommandIds.h"
#include "view/editing/ElementClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace melonta {

namespace {

// Null when the application has no clipboard.
const QMimeData *clipboardData()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

// Paste is enabled by either the element block type or any text, the same two cases currentOffer
// can fill.
bool clipboardOffersPaste()
{
    const QMimeData *data = clipboardData();
    return data && (data->hasFormat(ElementClipboard::mimeType()) || data->hasText());
}

// At most one field is set, and the element block wins over text when both are present. A block
// placed by Copy is therefore pasted as cells and parts, not as text.
ClipboardOffer currentOffer()
{
    ClipboardOffer offer;
    const QMimeData *data = clipboardData();
    if (!data)
        return offer;
    if (data->hasFormat(ElementClipboard::mimeType()))
        offer.elementBlock = data->data(ElementClipboard::mimeType());
    else if (data->hasText())
        offer.text = data->text();
    return offer;
}

// The new QMimeData is handed to the clipboard, which owns it from then on. It carries only the
// element type, so other programs are offered no text from it.
void placeBlock(const QByteArray &block)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        auto *data = new QMimeData;
        data->setData(ElementClipboard::mimeType(), block);
        clipboard->setMimeData(data);
    }
}

} // namespace

// Answers true for each command handled here after filling state; false leaves the command to
// other handlers. The select-all commands return with state untouched.
bool CMelontaView::editCommandState(int commandId, CommandState *state) const
{
    switch (commandId) {
    case cmd::EditCopy:
    case cmd::EditCut:
    case cmd::EditDelete:
        state->enabled = m_editCommands.canCopy();
        return true;
    case cmd::EditPaste:
        state->enabled = clipboardOffersPaste();
        return true;
    case cmd::SelectAllCells:
    case cmd::SelectAllParts:
    case cmd::SelectAll:
        return true;
    // The two alignment items act as a pair: exactly one of them is checked, depending on the
    // caret's paragraph.
    case cmd::AlignDistributed:
        state->checked = m_editCommands.caretParagraphIsDistributed();
        return true;
    case cmd::AlignLeft:
        state->checked = !m_editCommands.caretParagraphIsDistributed();
        return true;
    case cmd::PartFrontLayer:
    case cmd::PartBackLayer:
    case cmd::PartLock:
        state->enabled = m_editCommands.hasCurrentPart();
        return true;
    default:
        return false;
    }
}

// True means the command was handled here, whatever its outcome; a refused paste still counts as
// handled.
bool CMelontaView::runEditCommand(int commandId)
{
    switch (commandId) {
    case cmd::EditCopy:
        placeBlock(m_editCommands.copy());
        return true;
    case cmd::EditCut:
        placeBlock(m_editCommands.cut());
        return true;
    case cmd::EditPaste:
        m_editCommands.paste(currentOffer());
        return true;
    case cmd::EditDelete:
        m_editCommands.deleteSelection();
        return true;
    case cmd::SelectAllCells:
        m_editCommands.selectAllCells();
        return true;
    case cmd::SelectAllParts:
        m_editCommands.selectAllParts();
        return true;
    case cmd::SelectAll:
        m_editCommands.selectAll();
        return true;
    case cmd::AlignDistributed:
    case cmd::AlignLeft:
        // One case serves both commands, and the id picks distributed or left; the layer case
        // below picks front or back the same way.
        m_editCommands.alignParagraphs(commandId == cmd::AlignDistributed);
        return true;
    case cmd::PartFrontLayer:
    case cmd::PartBackLayer:
        m_editCommands.moveToLayer(commandId == cmd::PartFrontLayer);
        return true;
    case cmd::PartLock:
        m_editCommands.toggleLock();
        return true;
    default:
        return false;
    }
}

} // namespace melonta
