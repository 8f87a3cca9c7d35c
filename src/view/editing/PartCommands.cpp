#include "view/editing/PartCommands.h"

#include "document/ScoreText.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartHandles.h"
#include "parts/PartList.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"
#include "view/editing/ScoreEditor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace melonta::PartCommands {

namespace {

Box normalised(const Box &r)
{
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

bool inside(const QRectF &r, const QPointF &p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

// Shared by every part: the last rectangle a drag accepted.
std::optional<Box> &lastAccepted()
{
    static std::optional<Box> last;
    return last;
}

} // namespace

int hitTest(const ScorePart &part, const QPointF &point, double handleSize)
{
    const Box r = normalised(part.rect);
    const bool outside = part.has(PartStyle::ResizeOutside);
    const double grow = handleSize + (part.has(PartStyle::DottedLine) ? 1.0 : 0.0);
    const QRectF outer(r.left - grow, r.top - grow, r.width() + 2 * grow, r.height() + 2 * grow);
    if (!inside(outer, point))
        return kMiss;
    const unsigned mask = PartHandles::mask(r, handleSize);
    for (int i = 0; i < PartHandles::Count; ++i) {
        if ((mask & (1u << i)) && inside(PartHandles::rectOf(r, i, handleSize, outside), point))
            return i;
    }
    const QRectF body(r.left - 1, r.top - 1, r.width() + 2, r.height() + 2);
    return inside(body, point) ? PartHandles::Body : kMiss;
}

ScorePart *hitSelect(PartList &parts, const QPointF &point, bool shift, double handleSize)
{
    for (int i = parts.count() - 1; i >= 0; --i) {
        ScorePart &part = parts.at(i);
        if (part.has(PartStyle::Locked) || hitTest(part, point, handleSize) == kMiss)
            continue;
        if (!shift) {
            if (!part.isSelected()) {
                parts.clearSelection();
                parts.select(part);
            }
            parts.setCurrent(&part);
        } else if (part.isSelected()) {
            parts.deselect(part);
            parts.setCurrent(nullptr);
        } else {
            parts.select(part);
            parts.setCurrent(&part);
        }
        parts.setCurrentIndex(i);
        return &part;
    }
    parts.clearSelection();
    parts.setCurrent(nullptr);
    parts.setCurrentIndex(-1);
    return nullptr;
}

ScorePart *partAt(PartList &parts, const QPointF &point)
{
    for (int i = parts.count() - 1; i >= 0; --i) {
        const Box r = normalised(parts.at(i).rect);
        if (inside(r.toQRectF(), point))
            return &parts.at(i);
    }
    return nullptr;
}

Box draggedRect(const Box &start, int handle, const QPoint &delta)
{
    Box r = start;
    const int dx = delta.x();
    const int dy = delta.y();
    const bool left
        = handle == PartHandles::TopLeft || handle == PartHandles::BottomLeft || handle == PartHandles::Left;
    const bool right
        = handle == PartHandles::TopRight || handle == PartHandles::BottomRight || handle == PartHandles::Right;
    const bool top = handle == PartHandles::TopLeft || handle == PartHandles::TopRight || handle == PartHandles::Top;
    const bool bottom
        = handle == PartHandles::BottomLeft || handle == PartHandles::BottomRight || handle == PartHandles::Bottom;
    const bool body = handle == PartHandles::Body;
    if (left || body)
        r.left += dx;
    if (right || body)
        r.right += dx;
    if (top || body)
        r.top += dy;
    if (bottom || body)
        r.bottom += dy;
    return r;
}

Box adjustRect(const Box &rect)
{
    Box r = normalised(rect);
    std::optional<Box> &last = lastAccepted();
    if ((r.width() <= 0 || r.height() <= 0) && last)
        r = *last;
    last = r;
    return r;
}

void moveSelected(PartList &parts, const Box &oldRect, const Box &newRect, ScorePart *dragged)
{
    const int dl = newRect.left - oldRect.left;
    const int dt = newRect.top - oldRect.top;
    const int dr = newRect.right - oldRect.right;
    const int db = newRect.bottom - oldRect.bottom;
    for (ScorePart *part : parts.selection()) {
        Box &r = part->rect;
        r = normalised(Box{r.left + dl, r.top + dt, r.right + dr, r.bottom + db});
    }
    if (dragged)
        dragged->rect = newRect;
}

bool nudgeSelected(PartList &parts, int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return false;
    bool moved = false;
    for (ScorePart *part : parts.selection()) {
        part->rect = Box{part->rect.left + dx, part->rect.top + dy, part->rect.right + dx, part->rect.bottom + dy};
        moved = true;
    }
    return moved;
}

Box rectOverSelection(const SelectionBounds &b)
{
    const int n = b.length;
    if (n <= 1)
        return Box{b.left, b.top, b.right, b.bottom};
    const int h = b.bottom - b.top;
    const int c = (b.right - b.left) / n;
    return Box{b.left + c / 2, b.top - n - h / 5, b.right - c, b.bottom - 4 * h / 5 - 1};
}

bool align(PartList &parts, Alignment how)
{
    const auto &selection = parts.selection();
    if (selection.size() < 2)
        return false;
    const Box ref = selection.front()->rect;
    for (size_t i = 1; i < selection.size(); ++i) {
        Box &r = selection[i]->rect;
        const int w = r.width();
        const int h = r.height();
        switch (how) {
        case Alignment::SameSize:
            r.right = r.left + ref.width();
            r.bottom = r.top + ref.height();
            break;
        case Alignment::Left:
            r.left = ref.left;
            r.right = r.left + w;
            break;
        case Alignment::Right:
            r.right = ref.right;
            r.left = r.right - w;
            break;
        case Alignment::Top:
            r.top = ref.top;
            r.bottom = r.top + h;
            break;
        case Alignment::Bottom:
            r.bottom = ref.bottom;
            r.top = r.bottom - h;
            break;
        case Alignment::SameWidth:
            r.right = r.left + ref.width();
            break;
        case Alignment::SameHeight:
            r.bottom = r.top + ref.height();
            break;
        }
    }
    return true;
}

void createPart(ScoreEditor &editor, int32_t kind, const Box &rect)
{
    ScorePart part = ScorePart::create(kind);
    part.rect = normalised(rect);
    NoteAnchoring::computeAnchors(part, editor.text());
    editor.document().parts().add(part);
    editor.finishEdit(editor.text().pageCount(), true);
}

int placeOverSelection(ScoreEditor &editor, int32_t kind)
{
    const SelectionBounds bounds = editor.text().selectionBounds();
    if (bounds.length < 1 || kind == 0)
        return 0;
    createPart(editor, kind, rectOverSelection(bounds));
    return 1;
}

void finishPartChange(ScoreEditor &editor)
{
    NoteAnchoring::attachToCells(editor.document().parts(), editor.text(), true);
    editor.finishEdit(editor.text().pageCount(), true);
}

int deleteSelected(ScoreEditor &editor)
{
    const int n = editor.document().parts().deleteSelected();
    if (n > 0)
        editor.finishEdit(editor.text().pageCount(), true);
    return n;
}

std::optional<Alignment> alignmentOf(int commandId)
{
    switch (commandId) {
    case 32826:
        return Alignment::SameSize;
    case 32827:
        return Alignment::Left;
    case 32828:
        return Alignment::Right;
    case 32829:
        return Alignment::Top;
    case 32830:
        return Alignment::Bottom;
    case 32833:
        return Alignment::SameWidth;
    case 32834:
        return Alignment::SameHeight;
    default:
        return std::nullopt;
    }
}

bool alignSelected(ScoreEditor &editor, Alignment how)
{
    if (!align(editor.document().parts(), how))
        return false;
    editor.finishEdit(editor.text().pageCount(), true);
    return true;
}

} // namespace melonta::PartCommands
