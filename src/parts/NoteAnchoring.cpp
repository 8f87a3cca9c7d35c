#include "parts/NoteAnchoring.h"

#include "document/ScoreText.h"
#include "parts/PartList.h"
#include "parts/ScorePart.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace melonta {

// --- ScoreTextAnchorCells ----------------------------------------------------

ScoreTextAnchorCells::ScoreTextAnchorCells(ScoreText &text)
    : m_text(text)
{
    // Looking parts' cells up by key is the common step of following; one
    // map per pass keeps it linear in the number of cells.
    m_indexOfKey.reserve(static_cast<size_t>(text.cellCount()));
    for (int i = 0; i < text.cellCount(); ++i)
        m_indexOfKey.emplace(std::as_const(text).cell(i).key, i);
}

int ScoreTextAnchorCells::count() const { return m_text.cellCount(); }

// Reading goes through the text's read-only accessor: a cell handed out
// for writing counts as edited, and the next layout and undo step would
// then look at the whole text again.
int32_t ScoreTextAnchorCells::key(int index) const { return std::as_const(m_text).cell(index).key; }

Box ScoreTextAnchorCells::hitRect(int index) const { return std::as_const(m_text).cell(index).box; }

Box ScoreTextAnchorCells::positionRect(int index) const { return std::as_const(m_text).cell(index).box; }

int ScoreTextAnchorCells::findByKey(int32_t key) const
{
    if (key == 0)
        return -1;
    const auto it = m_indexOfKey.find(key);
    return it == m_indexOfKey.end() ? -1 : it->second;
}

void ScoreTextAnchorCells::clearAttachments()
{
    for (int i = 0; i < m_text.cellCount(); ++i) {
        const ScoreCell &cell = std::as_const(m_text).cell(i);
        if (cell.attachedFlag != 0 || !cell.attachedParts.empty())
            m_text.clearAttachedParts(i);
    }
}

void ScoreTextAnchorCells::attach(int index, ScorePart *part) { m_text.attachPart(index, part); }

namespace NoteAnchoring {

QPoint anchorPoint(const Box &r, int index)
{
    // In 64 bits: rectangles read from a file may span the whole int range.
    const int cx = static_cast<int>(int64_t(r.left) + (int64_t(r.right) - r.left) / 2);
    const int cy = static_cast<int>(int64_t(r.top) + (int64_t(r.bottom) - r.top) / 2);
    switch (index) {
    case 0:
        return {r.left, r.top};
    case 1:
        return {cx, r.top};
    case 2:
        return {r.right, r.top};
    case 3:
        return {r.right, cy};
    case 4:
        return {r.right, r.bottom};
    case 5:
        return {cx, r.bottom};
    case 6:
        return {r.left, r.bottom};
    default:
        return {r.left, cy};
    }
}

std::vector<int> pointsOfMode(int32_t mode)
{
    if (mode >= 1 && mode <= 8)
        return {mode - 1};
    if (mode == AnchorMode::BottomLeftAndRight)
        return {6, 4};
    if (mode == AnchorMode::TopRightAndBottomRight)
        return {2, 4};
    return {};
}

namespace {

// Finds the first cell in text order whose hit rectangle holds a point,
// through horizontal bands of the page, so that attaching every part of a
// long score does not scan every cell for every point.
class CellLocator {
public:
    explicit CellLocator(const AnchorCells &cells)
        : m_cells(cells)
    {
        for (int i = 0; i < cells.count(); ++i) {
            const Box hit = cells.hitRect(i);
            if (hit.isEmpty())
                continue; // holds no point
            const int64_t first = band(hit.top);
            const int64_t last = band(int64_t(hit.bottom) - 1);
            if (last - first >= kMaxBandsPerCell) {
                m_tall.push_back(i);
                continue;
            }
            for (int64_t b = first; b <= last; ++b)
                m_bands[b].push_back(i);
        }
    }

    int find(const QPoint &p) const
    {
        int best = firstContaining(m_tall, p);
        const auto it = m_bands.find(band(p.y()));
        if (it != m_bands.end()) {
            const int inBand = firstContaining(it->second, p);
            if (inBand >= 0 && (best < 0 || inBand < best))
                best = inBand;
        }
        return best;
    }

private:
    static constexpr int64_t kBandHeight = 64;
    static constexpr int64_t kMaxBandsPerCell = 256;

    static int64_t band(int64_t y) { return y >= 0 ? y / kBandHeight : -((-y + kBandHeight - 1) / kBandHeight); }

    // Lists hold indices in ascending (text) order.
    int firstContaining(const std::vector<int> &indices, const QPoint &p) const
    {
        for (int i : indices)
            if (m_cells.hitRect(i).contains(p.x(), p.y()))
                return i;
        return -1;
    }

    const AnchorCells &m_cells;
    std::unordered_map<int64_t, std::vector<int>> m_bands;
    std::vector<int> m_tall;
};

int locate(const AnchorCells &cells, const CellLocator *locator, const QPoint &p)
{
    if (locator)
        return locator->find(p);
    for (int i = 0; i < cells.count(); ++i)
        if (cells.hitRect(i).contains(p.x(), p.y()))
            return i;
    return -1;
}

int anchorAtWith(ScorePart &part, const Box &rect, int index, const AnchorCells &cells, const CellLocator *locator)
{
    if (index < 0 || index >= ScorePart::kAnchorPoints)
        return -1;
    const int i = locate(cells, locator, anchorPoint(rect, index));
    if (i >= 0) {
        part.anchorKeys[static_cast<size_t>(index)] = cells.key(i);
        part.anchorRects[static_cast<size_t>(index)] = cells.positionRect(i);
    }
    return i;
}

int computeAnchorsWith(ScorePart &part, const AnchorCells &cells, std::vector<int> *cellsOut, const Box &area,
                       const CellLocator *locator)
{
    part.anchorKeys.fill(0);
    if (cellsOut)
        cellsOut->clear();
    int found = 0;
    for (int index : pointsOfMode(part.anchorMode)) {
        const int cell = anchorAtWith(part, area, index, cells, locator);
        if (cell >= 0) {
            ++found;
            if (cellsOut)
                cellsOut->push_back(cell);
        }
    }
    return found;
}

} // namespace

int anchorAt(ScorePart &part, const Box &rect, int index, const AnchorCells &cells)
{
    return anchorAtWith(part, rect, index, cells, nullptr);
}

int computeAnchors(ScorePart &part, const AnchorCells &cells, std::vector<int> *cellsOut, const Box *rect)
{
    return computeAnchorsWith(part, cells, cellsOut, rect ? *rect : part.rect, nullptr);
}

void attachToCells(PartList &parts, AnchorCells &cells, bool selectedOnly)
{
    cells.clearAttachments();
    const CellLocator locator(cells);
    std::vector<int> found;
    auto attachOne = [&](ScorePart *part) {
        computeAnchorsWith(*part, cells, &found, part->rect, &locator);
        for (int cell : found)
            cells.attach(cell, part);
    };
    if (selectedOnly) {
        // Copy: attaching never changes the selection, but stay independent of it.
        const std::vector<ScorePart *> selection = parts.selection();
        for (ScorePart *part : selection)
            attachOne(part);
    } else {
        for (int i = 0; i < parts.count(); ++i)
            attachOne(&parts.at(i));
    }
}

namespace {

// Rectangles read from a file can hold any 32-bit value; movements are
// worked out in 64 bits and pinned to the coordinate range so extreme
// parts stay where the range ends instead of wrapping round.
int pinned(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void moveBy(Box &b, int dx, int dy)
{
    b.left = pinned(int64_t(b.left) + dx);
    b.right = pinned(int64_t(b.right) + dx);
    b.top = pinned(int64_t(b.top) + dy);
    b.bottom = pinned(int64_t(b.bottom) + dy);
}

// Moves the part with the cell of anchor index; returns whether the cell
// was found and the movement through dx, dy.
bool followPoint(ScorePart &part, int index, const AnchorCells &cells, int &dx, int &dy)
{
    const int cell = cells.findByKey(part.anchorKeys[static_cast<size_t>(index)]);
    if (cell < 0)
        return false;
    const Box p = cells.positionRect(cell);
    Box &remembered = part.anchorRects[static_cast<size_t>(index)];
    dx = pinned(int64_t(p.left) - remembered.left);
    dy = pinned(int64_t(p.top) - remembered.top);
    moveBy(part.rect, dx, dy);
    remembered = p;
    return true;
}

} // namespace

void followCells(ScorePart &part, const AnchorCells &cells)
{
    int dx = 0;
    int dy = 0;
    if (part.anchorMode == AnchorMode::BottomLeftAndRight) {
        if (!followPoint(part, 6, cells, dx, dy))
            dx = 0;
        const int second = cells.findByKey(part.anchorKeys[4]);
        if (second >= 0) {
            const Box q = cells.positionRect(second);
            const int v = pinned(int64_t(q.left) + part.rect.right - part.anchorRects[4].left - dx);
            if (part.rect.left < v)
                part.rect.right = v;
            part.anchorRects[4] = q;
        }
        return;
    }
    if (part.anchorMode == AnchorMode::TopRightAndBottomRight) {
        if (!followPoint(part, 2, cells, dx, dy))
            dy = 0;
        const int second = cells.findByKey(part.anchorKeys[4]);
        if (second >= 0) {
            const Box q = cells.positionRect(second);
            const int v = pinned(int64_t(q.bottom) + part.rect.bottom - part.anchorRects[4].bottom - dy);
            if (part.rect.top < v)
                part.rect.bottom = v;
            part.anchorRects[4] = q;
        }
        return;
    }
    for (int i = 0; i < ScorePart::kAnchorPoints; ++i)
        if (followPoint(part, i, cells, dx, dy))
            return;
}

void followCells(PartList &parts, const AnchorCells &cells)
{
    for (int i = 0; i < parts.count(); ++i)
        followCells(parts.at(i), cells);
}

void attachToCells(PartList &parts, ScoreText &text, bool selectedOnly)
{
    ScoreTextAnchorCells cells(text);
    attachToCells(parts, cells, selectedOnly);
}

void followCells(PartList &parts, ScoreText &text)
{
    // Indexing the cells costs a pass over the whole text; without parts
    // there is nothing to move.
    if (parts.count() == 0)
        return;
    ScoreTextAnchorCells cells(text);
    followCells(parts, cells);
}

int computeAnchors(ScorePart &part, ScoreText &text, std::vector<int> *cellsOut, const Box *rect)
{
    ScoreTextAnchorCells cells(text);
    return computeAnchors(part, cells, cellsOut, rect);
}

} // namespace NoteAnchoring
} // namespace melonta
