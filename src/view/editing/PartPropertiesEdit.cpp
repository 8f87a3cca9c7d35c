#include "view/editing/PartPropertiesEdit.h"

#include "parts/NoteAnchoring.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"
#include "view/editing/ScoreEditor.h"

namespace melonta {

void applyPartProperties(ScoreEditor &editor, ScorePart &part, const ScorePart &workingCopy)
{
    ScorePart edited = workingCopy;
    NoteAnchoring::computeAnchors(edited, editor.text());
    part = edited;
    editor.finishEdit(editor.text().pageCount(), true);
}

} // namespace melonta
