#include "app/EditorMain.h"

#include "app/CMelontaApp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#ifndef MELONTA_VERSION
#define MELONTA_VERSION "0.0"
#endif

namespace melonta {

std::unique_ptr<QTranslator> installQtTranslations(const QString &directory)
{
    const QString folder = directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : directory;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)
        || !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

int runEditor(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("BrelotWorkshop"));
    QApplication::setApplicationName(QStringLiteral("Melonta"));
    QApplication::setApplicationVersion(QStringLiteral(MELONTA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("melonta"));
    const std::unique_ptr<QTranslator> qtTexts = installQtTranslations();

    CMelontaApp application;
    if (!application.initInstance(QApplication::arguments().mid(1)))
        return application.exitCode();
    return app.exec();
}

} // namespace melonta
