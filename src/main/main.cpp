// melonta: the editor, or with --dump / --export a headless converter.
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--dump" || arg == "--export" || arg == "--help" || arg == "--version")
            headless = true;
    }
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--version"))) {
        std::puts("melonta 0.1.0");
        return 0;
    }
    std::fputs("melonta: the editor window is not built yet; use --dump IN.mlo or --export OUT IN.mlo\n", stderr);
    return 2;
}
