#include "app/MessageBoxSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace melonta {

void MessageBoxSink::showMessage(const QString &text)
{
    if (m_shownThisTurn.contains(text))
        return;
    m_shownThisTurn.insert(text);
    ++m_presenting;
    present(text);
    --m_presenting;
    // Forget the texts once control is back in the program's event loop, so
    // the next command's failure is reported again. The loop a message box
    // runs while it is open does not count: the failing operation is still
    // going on.
    if (!m_clearScheduled) {
        m_clearScheduled = true;
        QTimer::singleShot(0, &m_context, [this] {
            m_clearScheduled = false;
            if (m_presenting == 0)
                m_shownThisTurn.clear();
        });
    }
}

void MessageBoxSink::present(const QString &text)
{
    QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Melonta"), text);
}

} // namespace melonta
