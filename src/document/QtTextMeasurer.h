#pragma once
// Measures text with Qt's font engine, hinting off, so that what is measured
// matches what QPainter draws at any zoom.

#include "document/TextServices.h"

namespace melonta {

class QtTextMeasurer final : public TextMeasurer {
public:
    QSize measure(const LogFont &font, const QString &text) const override;
    int averageCharWidth(const LogFont &font) const override;
};

} // namespace melonta
