// Every test executable runs under a QGuiApplication (offscreen in CTest), so
// fonts, images and painting work as in the program. Widget suites define
// melontaCreateTestApplication() (see WidgetTestApplication.h) to get a
// QApplication instead, without the model tests linking QtWidgets.
//
// No service has a silent default: every test program starts with the
// neutral text services and in-memory part settings as its baseline, and
// tests override the slots they exercise (FakeTextServices) or install the
// program's own (ProgramServices).
//
// The program writes its settings into the database of its data folder. So
// that no test changes the generated data other tests read, each test
// program gets its own copy of the folder MELONTA_DATA_DIR names.
#include "document/NeutralTextServices.h"
#include "parts/PartSettings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

QGuiApplication *melontaCreateTestApplication(int &argc, char **argv) __attribute__((weak));

namespace {

std::unique_ptr<QTemporaryDir> privateDataCopy()
{
    const QString source = qEnvironmentVariable("MELONTA_DATA_DIR");
    if (source.isEmpty() || !QDir(source).exists())
        return nullptr;
    auto copy = std::make_unique<QTemporaryDir>();
    if (!copy->isValid())
        return nullptr;
    const QDir from(source);
    for (const QString &name : from.entryList(QDir::Files)) {
        const QString target = copy->filePath(name);
        if (!QFile::copy(from.filePath(name), target)) {
            std::fprintf(stderr, "test: cannot copy %s into a private data folder\n", qPrintable(name));
            return nullptr;
        }
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    qputenv("MELONTA_DATA_DIR", QFile::encodeName(copy->path()));
    return copy;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto dataCopy = privateDataCopy();
    std::unique_ptr<QGuiApplication> app(melontaCreateTestApplication ? melontaCreateTestApplication(argc, argv)
                                                                      : new QGuiApplication(argc, argv));
    melonta::NeutralTextServices neutral;
    const melonta::ScopedTextServices services(neutral.set());
    melonta::InMemoryPartSettings partSettings;
    melonta::PartSettings::install(&partSettings);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    melonta::PartSettings::install(nullptr);
    return result;
}
