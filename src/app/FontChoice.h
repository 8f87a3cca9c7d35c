#pragma once
// Choosing a font record with the platform's font dialog: the dialog opens
// on the record's face, size and style, and the answer keeps the record's
// other fields.

#include "document/FontMapping.h"
#include "document/LogFont.h"

#include <QFont>
#include <QString>
#include <optional>

class QWidget;

namespace melonta {

// nullopt when the user cancelled.
std::optional<LogFont> chooseFont(QWidget *parent, const LogFont &initial, const QString &title);

} // namespace melonta
