#include "app/MessageBoxSink.h"

#include <QApplication>
#include <QMessageBox>

namespace melonta {

void MessageBoxSink::showMessage(const QString &text)
{
    QMessageBox::information(QApplication::activeWindow(), QStringLiteral("Melonta"), text);
}

} // namespace melonta
