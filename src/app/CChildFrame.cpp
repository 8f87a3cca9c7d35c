#include "app/CChildFrame.h"

#include "app/AppIcons.h"

#include "score/CMelontaDoc.h"
#include "score/ScoreSaver.h"
#include "score/UndoHistory.h"
#include "view/CMelontaView.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>

namespace melonta {

CChildFrame::CChildFrame(std::unique_ptr<CMelontaDoc> document, bool withRulers, QWidget *parent)
    : QMdiSubWindow(parent)
    , m_document(std::move(document))
    , m_saver(std::make_unique<ScoreSaver>(*m_document))
{
    setObjectName(QStringLiteral("childFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(AppIcons::application());

    auto *content = new QWidget(this);
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_view = new CMelontaView(m_document.get(), content);
    m_view->setObjectName(QStringLiteral("scoreView"));
    if (withRulers) {
        m_horizontalRuler = new MarginRuler(Qt::Horizontal, this, m_view->viewport(), content);
        m_verticalRuler = new MarginRuler(Qt::Vertical, this, m_view->viewport(), content);
        auto *corner = new QWidget(content);
        corner->setFixedSize(MarginRuler::kThickness, MarginRuler::kThickness);
        grid->addWidget(corner, 0, 0);
        grid->addWidget(m_horizontalRuler, 0, 1);
        grid->addWidget(m_verticalRuler, 1, 0);
    }
    grid->addWidget(m_view, 1, 1);
    setWidget(content);
    setFocusProxy(m_view);

    connect(m_view, &CMelontaView::edited, this, &CChildFrame::documentChanged);
    connect(m_document.get(), &CMelontaDoc::modifiedChanged, this, [this] {
        refreshTitle();
        emit documentChanged();
    });
    connect(m_saver.get(), &ScoreSaver::saved, this, [this](const QString &path, bool copy, const FileResult &result) {
        if (copy)
            return;
        refreshTitle();
        emit documentChanged();
        emit saveFinished(path, result ? QString() : result.message);
    });
    refreshTitle();
}

CChildFrame::~CChildFrame()
{
    // The view refers to the document: it goes first.
    delete widget();
}

std::unique_ptr<CMelontaDoc> CChildFrame::createDocument() { return std::make_unique<CMelontaDoc>(); }

std::unique_ptr<CMelontaDoc> CChildFrame::readDocument(const QString &path, QString *error)
{
    auto document = std::make_unique<CMelontaDoc>();
    const FileResult result = document->openDocument(path);
    if (!result) {
        if (error)
            *error = result.message;
        return nullptr;
    }
    return document;
}

CommandTarget *CChildFrame::commandTarget() const { return m_view; }

QString CChildFrame::filePath() const { return m_document->path(); }

QString CChildFrame::displayName() const
{
    const QString path = filePath();
    return path.isEmpty() ? m_untitledName : QFileInfo(path).fileName();
}

void CChildFrame::setUntitledName(const QString &name)
{
    m_untitledName = name;
    refreshTitle();
}

bool CChildFrame::isModified() const { return m_document->isModified(); }

bool CChildFrame::saveTo(const QString &path, QString *error)
{
    const FileResult result = m_document->saveDocument(path);
    if (!result && error)
        *error = result.message;
    refreshTitle();
    emit documentChanged();
    return result.ok;
}

void CChildFrame::startSave(const QString &path)
{
    m_saver->save(path);
    refreshTitle();
    emit documentChanged();
}

bool CChildFrame::isSaving() const { return m_saver->isBusy(); }

void CChildFrame::refreshTitle()
{
    setWindowTitle(displayName() + QStringLiteral("[*]"));
    setWindowModified(isModified());
}

RulerGeometry CChildFrame::rulerGeometry() const { return m_view->rulerGeometry(); }

void CChildFrame::setMarginsFromRuler(int left, int top, int right, int bottom, bool released)
{
    m_view->setMarginsFromRuler(left, top, right, bottom, released);
}

void CChildFrame::closeEvent(QCloseEvent *event)
{
    if (m_closeGuard && !m_closeGuard(this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

} // namespace melonta
