#include "view/editing/PartInteraction.h"

#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "input/InputState.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartHandles.h"
#include "parts/PartList.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"
#include "view/editing/ScoreEditor.h"

#include <QPainter>
#include <QPen>
#include <cmath>

namespace melonta {

namespace {

Box bandOf(const QPointF &a, const QPointF &b)
{
    const auto l = static_cast<int32_t>(std::lround(std::min(a.x(), b.x())));
    const auto t = static_cast<int32_t>(std::lround(std::min(a.y(), b.y())));
    const auto r = static_cast<int32_t>(std::lround(std::max(a.x(), b.x())));
    const auto btm = static_cast<int32_t>(std::lround(std::max(a.y(), b.y())));
    return {l, t, r, btm};
}

} // namespace

PartInteraction::PartInteraction(ScoreEditor &editor)
    : m_editor(editor)
{
}

PartInteraction::Key PartInteraction::keyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return Key::Delete;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::Enter;
    case Qt::Key_Left:
        return Key::Left;
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Right:
        return Key::Right;
    case Qt::Key_Down:
        return Key::Down;
    default:
        return Key::Other;
    }
}

bool PartInteraction::press(const QPointF &point, bool control, bool shift, double handleSize)
{
    PartList &parts = m_editor.document().parts();
    m_origin = m_point = point;
    m_handleSize = handleSize;
    m_shift = shift;
    if (control) {
        m_mode = Mode::SelectBand;
        return true;
    }
    if (m_editor.input().pendingKind() != 0) {
        m_mode = Mode::CreateBand;
        return true;
    }
    const bool hadSelection = parts.selectedCount() > 0;
    ScorePart *hit = PartCommands::hitSelect(parts, point, shift, handleSize);
    if (!hit || !hit->isSelected()) {
        if (hit || hadSelection)
            selectionChanged();
        return false; // the text takes the click as well
    }
    m_mode = Mode::Drag;
    m_dragged = hit;
    m_handle = PartCommands::hitTest(*hit, point, handleSize);
    m_startRect = hit->rect;
    m_startRects.clear();
    for (ScorePart *part : parts.selection())
        m_startRects.emplace_back(part, part->rect);
    selectionChanged();
    return true;
}

bool PartInteraction::move(const QPointF &point)
{
    if (m_mode == Mode::None)
        return false;
    m_point = point;
    if (m_mode == Mode::Drag) {
        const QPoint delta((point - m_origin).toPoint());
        const Box tracked = PartCommands::adjustRect(PartCommands::draggedRect(m_startRect, m_handle, delta));
        restoreStart();
        PartCommands::moveSelected(m_editor.document().parts(), m_startRect, tracked, m_dragged);
        showAnchorCells(tracked);
    }
    emit m_editor.repaintNeeded();
    return true;
}

bool PartInteraction::release(const QPointF &point)
{
    if (m_mode == Mode::None)
        return false;
    move(point);
    const Mode mode = m_mode;
    m_mode = Mode::None;
    PartList &parts = m_editor.document().parts();
    InputState &input = m_editor.input();
    const Box band = bandOf(m_origin, point);
    switch (mode) {
    case Mode::SelectBand:
        if (!band.isEmpty()) {
            parts.selectInRect(band);
            parts.setCurrentIndex(-1);
            input.setPendingKind(0);
            selectionChanged();
        } else if (input.pendingKind() == 0) {
            // An empty band is a plain click.
            if (!press(point, false, m_shift, m_handleSize))
                m_editor.pointAt(point, true);
            m_mode = Mode::None;
        }
        break;
    case Mode::CreateBand:
        if (!band.isEmpty()) {
            const uint16_t kind = input.pendingKind();
            if (!input.keepArmed())
                input.setPendingKind(0);
            PartCommands::createPart(m_editor, kind, band);
        }
        emit m_editor.repaintNeeded();
        break;
    case Mode::Drag:
        clearAnchorCells();
        if (m_dragged && m_dragged->rect != m_startRect)
            PartCommands::finishPartChange(m_editor);
        else {
            // A click that moved nothing also places the caret.
            restoreStart();
            m_editor.pointAt(m_origin, true);
        }
        emit m_editor.repaintNeeded();
        break;
    case Mode::None:
        break;
    }
    m_dragged = nullptr;
    m_startRects.clear();
    return true;
}

bool PartInteraction::cancel()
{
    if (m_mode == Mode::None)
        return false;
    if (m_mode == Mode::Drag) {
        restoreStart();
        clearAnchorCells();
    }
    m_mode = Mode::None;
    m_dragged = nullptr;
    m_startRects.clear();
    emit m_editor.repaintNeeded();
    return true;
}

void PartInteraction::selectionChanged()
{
    // Commands that depend on the selection (alignment) follow it too.
    emit m_editor.repaintNeeded();
    emit m_editor.edited();
}

void PartInteraction::restoreStart()
{
    for (auto &[part, rect] : m_startRects)
        part->rect = rect;
}

void PartInteraction::showAnchorCells(const Box &rect)
{
    clearAnchorCells();
    if (!m_dragged)
        return;
    ScorePart probe = *m_dragged;
    std::vector<int> cells;
    NoteAnchoring::computeAnchors(probe, m_editor.text(), &cells, &rect);
    for (size_t i = 0; i < cells.size() && i < size_t(ScoreEditor::kHighlightSlots); ++i)
        m_editor.setPlayHighlight(static_cast<int>(i), cells[i]);
}

void PartInteraction::clearAnchorCells()
{
    for (int i = 0; i < ScoreEditor::kHighlightSlots; ++i) {
        if (m_editor.playHighlight(i) >= 0)
            m_editor.setPlayHighlight(i, -1);
    }
}

bool PartInteraction::keyPressed(Key key)
{
    PartList &parts = m_editor.document().parts();
    if (parts.selectedCount() == 0)
        return false;
    int dx = 0;
    int dy = 0;
    switch (key) {
    case Key::Delete:
        PartCommands::deleteSelected(m_editor);
        return true;
    case Key::Enter:
        // Enter opens the current part's property sheet; with parts
        // selected but none current it only beeps.
        if (ScorePart *current = parts.current()) {
            if (m_openProperties)
                m_openProperties(*current);
        } else {
            TextServices::beeper().beep();
        }
        return true;
    case Key::Left:
        dx = -1;
        break;
    case Key::Right:
        dx = 1;
        break;
    case Key::Up:
        dy = -1;
        break;
    case Key::Down:
        dy = 1;
        break;
    case Key::Other:
        return false;
    }
    if (PartCommands::nudgeSelected(parts, dx, dy)) {
        NoteAnchoring::attachToCells(parts, m_editor.text(), true);
        m_editor.finishEdit(m_editor.text().pageCount(), false);
        m_nudged = true;
    }
    return true;
}

void PartInteraction::keyReleased(Key key)
{
    if (!m_nudged || key == Key::Delete || key == Key::Enter || key == Key::Other)
        return;
    m_nudged = false;
    PartCommands::finishPartChange(m_editor);
}

bool PartInteraction::doubleClick(const QPointF &point)
{
    ScorePart *part = PartCommands::partAt(m_editor.document().parts(), point);
    if (!part)
        return false;
    if (m_openProperties)
        m_openProperties(*part);
    return true;
}

void PartInteraction::textTyped()
{
    PartList &parts = m_editor.document().parts();
    if (parts.selectedCount() == 0 && !parts.current())
        return;
    parts.clearSelection();
    parts.setCurrent(nullptr);
    parts.setCurrentIndex(-1);
    emit m_editor.repaintNeeded();
}

std::optional<Qt::CursorShape> PartInteraction::cursorAt(const QPointF &point, double handleSize) const
{
    const PartList &parts = m_editor.document().parts();
    for (int i = 0; i < parts.count(); ++i) {
        switch (PartCommands::hitTest(parts.at(i), point, handleSize)) {
        case PartHandles::TopLeft:
        case PartHandles::BottomRight:
            return Qt::SizeFDiagCursor;
        case PartHandles::TopRight:
        case PartHandles::BottomLeft:
            return Qt::SizeBDiagCursor;
        case PartHandles::Top:
        case PartHandles::Bottom:
            return Qt::SizeVerCursor;
        case PartHandles::Right:
        case PartHandles::Left:
            return Qt::SizeHorCursor;
        case PartHandles::Body:
            return Qt::SizeAllCursor;
        default:
            break;
        }
    }
    return std::nullopt;
}

std::optional<Box> PartInteraction::rubberBand() const
{
    if (m_mode == Mode::SelectBand || m_mode == Mode::CreateBand)
        return bandOf(m_origin, m_point);
    return std::nullopt;
}

void PartInteraction::paintOverlay(QPainter &painter) const
{
    const std::optional<Box> band = rubberBand();
    if (!band)
        return;
    painter.save();
    QPen pen(Qt::black, 0, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(band->toQRectF());
    painter.restore();
}

} // namespace melonta
