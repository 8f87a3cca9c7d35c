#include "view/CopyMode.h"

#include "document/ScoreText.h"
#include "document/UserMessages.h"
#include "output/PagePainter.h"
#include "output/PagedOutput.h"
#include "output/ScoreCopy.h"
#include "parts/PartList.h"
#include "score/CMelontaDoc.h"
#include "view/CMelontaView.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QRubberBand>
#include <cmath>

namespace melonta {

CopyMode::CopyMode(CMelontaView &view)
    : QObject(&view)
    , m_view(view)
{
}

CopyMode::~CopyMode() = default;

QString CopyMode::hintText()
{
    return QStringLiteral("鼠标在文档中双击,则将整个文档复制到剪贴板。\n要复制某一区域,请按住鼠标左键拖拽出一个矩形.");
}

QString CopyMode::successText() { return QStringLiteral("复制到剪贴板成功，随后请在WORD中进行粘贴操作。"); }

QString CopyMode::failureText() { return QStringLiteral("打开剪贴板失败!"); }

void CopyMode::toggle()
{
    if (!m_on)
        UserMessages::show(hintText());
    setOn(!m_on);
}

void CopyMode::setOn(bool on)
{
    if (!on && m_band)
        m_band->hide();
    m_tracking = m_tracking && on;
    if (m_on == on)
        return;
    m_on = on;
    if (on)
        m_view.viewport()->setCursor(Qt::CrossCursor);
    else
        m_view.viewport()->unsetCursor();
    emit changed(on);
}

bool CopyMode::mousePress(QMouseEvent *event)
{
    if (!m_on || event->button() != Qt::LeftButton)
        return false;
    // Nothing selected shows in the copy.
    ScoreText &text = m_view.document()->text();
    text.setCaretAndAnchor(text.caret(), text.caret());
    m_view.document()->parts().clearSelection();
    m_view.viewport()->update();
    m_pressPoint = event->position().toPoint();
    m_tracking = true;
    if (!m_band)
        m_band = new QRubberBand(QRubberBand::Rectangle, m_view.viewport());
    m_band->setGeometry(QRect(m_pressPoint, QSize()));
    m_band->show();
    return true;
}

bool CopyMode::mouseMove(QMouseEvent *event)
{
    if (!m_tracking)
        return false;
    if (m_band)
        m_band->setGeometry(QRect(m_pressPoint, event->position().toPoint()).normalized());
    return true;
}

bool CopyMode::mouseRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_on)
        return false;
    if (!m_tracking) {
        // The release that follows a double-click copy, say.
        setOn(false);
        return true;
    }
    m_tracking = false;
    if (m_band)
        m_band->hide();
    const QRect dragged = QRect(m_pressPoint, event->position().toPoint()).normalized();
    if ((dragged.bottomRight() - dragged.topLeft()).manhattanLength() < QApplication::startDragDistance()) {
        // No rectangle: the click counts as an ordinary click.
        m_view.editor().pointAt(m_view.toDocument(QPointF(m_pressPoint)), true);
        return true;
    }
    const QPointF a = m_view.toDocument(QPointF(dragged.topLeft()));
    const QPointF b = m_view.toDocument(QPointF(dragged.bottomRight()));
    copy(Box{int32_t(std::floor(a.x())), int32_t(std::floor(a.y())), int32_t(std::ceil(b.x())),
             int32_t(std::ceil(b.y()))});
    setOn(false);
    return true;
}

bool CopyMode::mouseDoubleClick(QMouseEvent *event)
{
    if (!m_on || event->button() != Qt::LeftButton)
        return false;
    m_tracking = false;
    if (m_band)
        m_band->hide();
    copy(wholeScoreRegion(PageSource::of(*m_view.document())));
    setOn(false);
    return true;
}

void CopyMode::copy(const Box &region)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    std::unique_ptr<QMimeData> data = ScoreCopy::mimeData(PageSource::of(*m_view.document()), region);
    if (!clipboard || !data) {
        UserMessages::show(failureText());
        return;
    }
    clipboard->setMimeData(data.release());
    UserMessages::show(successText());
}

} // namespace melonta
