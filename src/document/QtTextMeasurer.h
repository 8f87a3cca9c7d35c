#pragma once
// Measures text with Qt's font engine, hinting off, so that what is measured
// matches what QPainter draws at any zoom. A score holds a few dozen distinct
// font-and-text pairs among tens of thousands of cells, so results are kept
// per font and text: opening, typing and format changes all ask the same
// measurer and build each QFont and its metrics once.

#include "document/TextServices.h"

#include <memory>

namespace melonta {

class QtTextMeasurer final : public TextMeasurer {
public:
    QtTextMeasurer();
    ~QtTextMeasurer() override;
    QtTextMeasurer(const QtTextMeasurer &) = delete;
    QtTextMeasurer &operator=(const QtTextMeasurer &) = delete;

    QSize measure(const LogFont &font, const QString &text) const override;
    int averageCharWidth(const LogFont &font) const override;

    // Forgets every stored result. Done by itself when the application's
    // font database changes (a font added or removed).
    void clearCache() const;
    // Fonts and texts held, for tests.
    int cachedFontCount() const;
    int cachedTextCount() const;

private:
    struct Cache;
    std::unique_ptr<Cache> m_cache;
};

} // namespace melonta
