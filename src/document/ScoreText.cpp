#include "document/ScoreText.h"

// Placeholder: construction only, so the rest of the tree links while the
// editing operations are written.

namespace melonta {

ScoreText::ScoreText()
{
    appendLineEnd();
    relayout();
}

ScoreText::~ScoreText() = default;

void ScoreText::appendLineEnd()
{
    auto cell = std::make_unique<ScoreCell>(ScoreCell::makeDefault());
    cell->codeWord = GlyphCode::LineEnd;
    cell->box.left = m_textRect.left;
    cell->box.top = m_textRect.top;
    cell->key = m_nextKey++;
    measureCell(*cell);
    m_cells.push_back(std::move(cell));
    ++m_caret;
    ++m_anchor;
}

} // namespace melonta
