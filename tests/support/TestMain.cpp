// Every test executable runs under a QGuiApplication (offscreen in CTest), so
// fonts, images and painting work as in the program. Widget suites define
// melontaCreateTestApplication() (see WidgetTestApplication.h) to get a
// QApplication instead, without the model tests linking QtWidgets.
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <memory>

QGuiApplication *melontaCreateTestApplication(int &argc, char **argv) __attribute__((weak));

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QGuiApplication> app(melontaCreateTestApplication ? melontaCreateTestApplication(argc, argv)
                                                                      : new QGuiApplication(argc, argv));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
