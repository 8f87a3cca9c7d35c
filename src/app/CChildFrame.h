#pragma once
// One open score: an MDI child window holding the score view on its
// document, with the margin rulers along the top and the left when the
// ShowRuler setting is on (checked when the window is created).

#include "controls/MarginRuler.h"

#include <QMdiSubWindow>
#include <functional>
#include <memory>

namespace melonta {

class CMelontaDoc;
class CMelontaView;
class CommandTarget;
class ScoreSaver;

class CChildFrame final : public QMdiSubWindow, public MarginRulerClient {
    Q_OBJECT
public:
    // Takes the document; the view is created on it.
    CChildFrame(std::unique_ptr<CMelontaDoc> document, bool withRulers, QWidget *parent = nullptr);
    ~CChildFrame() override;

    // A new score with the document's defaults.
    static std::unique_ptr<CMelontaDoc> createDocument();
    // Reads a score file; nullptr with *error set when it cannot be read.
    static std::unique_ptr<CMelontaDoc> readDocument(const QString &path, QString *error);

    CMelontaDoc *document() const { return m_document.get(); }
    CMelontaView *view() const { return m_view; }
    CommandTarget *commandTarget() const;

    // The file the score was read from or last saved to (empty when new).
    QString filePath() const;
    // The name shown in the title: the file's name, or the new-score name.
    QString displayName() const;
    void setUntitledName(const QString &name);
    bool isModified() const;
    // Writes the score; on failure *error says why and the file on disk is
    // left as it was.
    bool saveTo(const QString &path, QString *error);
    // Saves in the background (the window goes on at once); the result
    // arrives as saveFinished. A save asked for while one runs follows it.
    void startSave(const QString &path);
    bool isSaving() const;
    ScoreSaver &saver() const { return *m_saver; }
    void refreshTitle();

    MarginRuler *horizontalRuler() const { return m_horizontalRuler; }
    MarginRuler *verticalRuler() const { return m_verticalRuler; }

    // Asked before the window closes (unsaved changes); false keeps it open.
    void setCloseGuard(std::function<bool(CChildFrame *)> guard) { m_closeGuard = std::move(guard); }

    RulerGeometry rulerGeometry() const override;
    void setMarginsFromRuler(int left, int top, int right, int bottom, bool released) override;

signals:
    // The document's modified flag or undo history changed.
    void documentChanged();
    // A background save ended; `error` is empty when it succeeded.
    void saveFinished(const QString &path, const QString &error);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<CMelontaDoc> m_document;
    // Declared after the document, so it finishes its saves before the
    // document goes.
    std::unique_ptr<ScoreSaver> m_saver;
    CMelontaView *m_view = nullptr;
    MarginRuler *m_horizontalRuler = nullptr;
    MarginRuler *m_verticalRuler = nullptr;
    QString m_untitledName;
    std::function<bool(CChildFrame *)> m_closeGuard;
};

} // namespace melonta
