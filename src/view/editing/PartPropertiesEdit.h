#pragma once
// Confirming the part property sheet: the edited working copy is attached
// to the note cells it now covers, written back over the document's part in
// one piece, and the change becomes one undo step.

namespace melonta {

class ScoreEditor;
class ScorePart;

// part must belong to the editor's document. The copy's anchors are
// computed afresh before it replaces every field of part.
void applyPartProperties(ScoreEditor &editor, ScorePart &part, const ScorePart &workingCopy);

} // namespace melonta
