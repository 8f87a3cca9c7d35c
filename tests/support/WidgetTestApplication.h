#pragma once
// Include in exactly one file of a widget test executable: the shared test
// main then creates a QApplication, which widgets need.
#include <QApplication>

QGuiApplication *melontaCreateTestApplication(int &argc, char **argv) { return new QApplication(argc, argv); }
