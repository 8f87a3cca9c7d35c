#include "app/FontChoice.h"

#include "document/FontMapping.h"

#include <QFontDialog>
#include <QFontInfo>

namespace melonta {

std::optional<LogFont> chooseFont(QWidget *parent, const LogFont &initial, const QString &title)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, toQFont(initial), parent, title);
    if (!ok)
        return std::nullopt;
    return logFontFrom(chosen, initial);
}

} // namespace melonta
