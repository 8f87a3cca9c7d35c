#include "app/FontChoice.h"

#include "document/FontMapping.h"

#include <QFontDialog>
#include <QFontInfo>

namespace melonta {

LogFont logFontFrom(const QFont &font, const LogFont &base)
{
    LogFont record = base;
    record.setFaceName(font.family());
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : pointsToUnits(font.pointSizeF());
    record.height = -pixels;
    record.width = 0;
    record.weight = font.weight();
    record.italic = font.italic() ? 1 : 0;
    record.underline = font.underline() ? 1 : 0;
    record.strikeOut = font.strikeOut() ? 1 : 0;
    return record;
}

std::optional<LogFont> chooseFont(QWidget *parent, const LogFont &initial, const QString &title)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, toQFont(initial), parent, title);
    if (!ok)
        return std::nullopt;
    return logFontFrom(chosen, initial);
}

} // namespace melonta
