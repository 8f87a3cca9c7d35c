#include "app/EditorMain.h"

#include "app/CMelontaApp.h"

#include <QApplication>

#ifndef MELONTA_VERSION
#define MELONTA_VERSION "0.0"
#endif

namespace melonta {

int runEditor(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("BrelotWorkshop"));
    QApplication::setApplicationName(QStringLiteral("Melonta"));
    QApplication::setApplicationVersion(QStringLiteral(MELONTA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("melonta"));

    CMelontaApp application;
    if (!application.initInstance(QApplication::arguments().mid(1)))
        return application.exitCode();
    return app.exec();
}

} // namespace melonta
