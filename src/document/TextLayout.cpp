#include "document/ScoreText.h"

// Placeholder until the layout passes are written.

namespace melonta {

void ScoreText::relayout() { m_pageCount = 1; }

void ScoreText::measureCell(ScoreCell &, const LogFont *) const {}

} // namespace melonta
