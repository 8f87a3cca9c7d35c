#pragma once
// Starts the editor: application object, Qt's Chinese texts, main window,
// event loop.

#include <QString>
#include <memory>

class QTranslator;

namespace melonta {

int runEditor(int argc, char **argv);

// Qt's own texts (standard buttons, file, colour and print dialogs) in
// Chinese like the rest of the interface: Qt's translation of its base
// module from `directory` (by default Qt's translations folder, filled by
// Debian's qt6-translations-l10n), installed into the application. nullptr
// when the file is not there; those texts then stay English.
std::unique_ptr<QTranslator> installQtTranslations(const QString &directory = {});

} // namespace melonta
