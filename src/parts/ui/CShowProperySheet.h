#pragma once
// The modal property sheet "部件属性:" of one part. It edits a working copy
// on two pages (appearance, position); only OK writes the copy back, after
// attaching it to the notes it now covers, as one undo step. Cancel leaves
// the part as it was (a follow mode chosen on the way stays the kind's
// default, and a picture added stays in the document's pictures).

#include "parts/ScorePart.h"

#include <QDialog>

class QTabWidget;

namespace melonta {

class CPropDcPage;
class CPropPosPage;
class PictureStore;
class ScoreEditor;

class CShowProperySheet final : public QDialog {
    Q_OBJECT
public:
    CShowProperySheet(const ScorePart &part, PictureStore &pictures, int32_t pageHeight, QWidget *parent = nullptr);

    const ScorePart &workingCopy() const { return m_copy; }
    CPropDcPage *appearancePage() const { return m_appearance; }
    CPropPosPage *positionPage() const { return m_position; }
    QTabWidget *tabs() const { return m_tabs; }

    // Runs the sheet on a part of the editor's document; OK writes it back
    // as one undo step. Answers whether the part was changed.
    static bool run(ScoreEditor &editor, ScorePart &part, QWidget *parent);

private:
    ScorePart m_copy; // before the pages, which edit it
    QTabWidget *m_tabs;
    CPropDcPage *m_appearance;
    CPropPosPage *m_position;
};

} // namespace melonta
