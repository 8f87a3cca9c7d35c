#include "document/QtTextMeasurer.h"

#include "document/FontMapping.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QRawFont>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace melonta {
namespace {

// Qt's text layout gives control codes no width, but the notation fonts draw
// glyphs at codes 10 and 13; measure such text glyph by glyph from the font.
bool hasControlCodes(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

qreal rawAdvance(const QFont &font, const QString &text)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return 0;
    qreal width = 0;
    for (const QPointF &advance : raw.advancesForGlyphIndexes(raw.glyphIndexesForString(text)))
        width += advance.x();
    return width;
}

// Advances come in 1/64 units and may land a hair below a whole unit.
int wholeUnits(qreal v) { return static_cast<int>(std::ceil(v - 1.0 / 32)); }

struct LogFontHash {
    size_t operator()(const LogFont &font) const
    {
        uint8_t bytes[LogFont::kRecordSize];
        font.writeTo(bytes);
        return qHashBits(bytes, sizeof bytes);
    }
};

struct StringHash {
    size_t operator()(const QString &s) const { return qHash(s); }
};

// A damaged file can name any number of fonts and texts; past this many
// results the cache starts again rather than growing without bound.
constexpr int kMaxCachedTexts = 200000;

} // namespace

struct QtTextMeasurer::Cache {
    struct Font {
        explicit Font(const LogFont &record)
            : font(toQFont(record))
            , metrics(font)
            , height(std::max(0, wholeUnits(metrics.height())))
        {
        }
        QFont font;
        QFontMetricsF metrics;
        int height;
        std::optional<int> averageCharWidth;
        std::unordered_map<QString, int, StringHash> widths;
    };

    std::mutex mutex;
    // Set by the font database's change signal, acted on at the next call:
    // the signal may come while a measurement holds the mutex.
    std::atomic<bool> stale{false};
    std::unordered_map<LogFont, std::unique_ptr<Font>, LogFontHash> fonts;
    int texts = 0;
    // The font asked for last: neighbouring cells nearly always share one.
    const LogFont *lastRecord = nullptr;
    Font *lastFont = nullptr;
    // Receives the font database's change signal; its destruction ends the
    // connection.
    std::unique_ptr<QObject> watcher;

    void clear()
    {
        fonts.clear();
        texts = 0;
        lastRecord = nullptr;
        lastFont = nullptr;
    }

    // Called with the mutex held.
    Font &fontFor(const LogFont &record)
    {
        watchFontDatabase();
        if (stale.exchange(false))
            clear();
        if (lastRecord && *lastRecord == record)
            return *lastFont;
        auto it = fonts.find(record);
        if (it == fonts.end())
            it = fonts.emplace(record, std::make_unique<Font>(record)).first;
        lastRecord = &it->first;
        lastFont = it->second.get();
        return *it->second;
    }

    void watchFontDatabase()
    {
        if (watcher || !qGuiApp)
            return;
        watcher = std::make_unique<QObject>();
        watcher->moveToThread(qGuiApp->thread());
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, watcher.get(), [this] { stale = true; });
    }
};

QtTextMeasurer::QtTextMeasurer()
    : m_cache(std::make_unique<Cache>())
{
}

QtTextMeasurer::~QtTextMeasurer() = default;

QSize QtTextMeasurer::measure(const LogFont &font, const QString &text) const
{
    const std::lock_guard lock(m_cache->mutex);
    Cache::Font &entry = m_cache->fontFor(font);
    auto it = entry.widths.find(text);
    if (it == entry.widths.end()) {
        const qreal width
            = hasControlCodes(text) ? rawAdvance(entry.font, text) : entry.metrics.horizontalAdvance(text);
        if (m_cache->texts >= kMaxCachedTexts) {
            // Start again; this entry's font is rebuilt below.
            m_cache->clear();
            Cache::Font &fresh = m_cache->fontFor(font);
            it = fresh.widths.emplace(text, std::max(0, wholeUnits(width))).first;
            ++m_cache->texts;
            return QSize(it->second, fresh.height);
        }
        it = entry.widths.emplace(text, std::max(0, wholeUnits(width))).first;
        ++m_cache->texts;
    }
    return QSize(it->second, entry.height);
}

int QtTextMeasurer::averageCharWidth(const LogFont &font) const
{
    const std::lock_guard lock(m_cache->mutex);
    Cache::Font &entry = m_cache->fontFor(font);
    if (!entry.averageCharWidth)
        entry.averageCharWidth = static_cast<int>(std::lround(entry.metrics.averageCharWidth()));
    return *entry.averageCharWidth;
}

void QtTextMeasurer::clearCache() const
{
    const std::lock_guard lock(m_cache->mutex);
    m_cache->clear();
}

int QtTextMeasurer::cachedFontCount() const
{
    const std::lock_guard lock(m_cache->mutex);
    return static_cast<int>(m_cache->fonts.size());
}

int QtTextMeasurer::cachedTextCount() const
{
    const std::lock_guard lock(m_cache->mutex);
    return m_cache->texts;
}

} // namespace melonta
