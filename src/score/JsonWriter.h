#pragma once
// A small streaming JSON writer. Strings are written unit by unit from
// UTF-16, with every surrogate as a \u escape, so texts holding unpaired
// surrogates or control characters come out exactly (QJsonDocument would
// replace them). Objects break lines; arrays can be kept on one line.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace melonta {

class JsonWriter {
public:
    void beginObject();
    void endObject();
    // inlineArray: all elements on one line (for short arrays of numbers).
    void beginArray(bool inlineArray = false);
    void endArray();
    // The name of the next value inside an object.
    void key(const char *name);

    void value(int64_t v);
    void value(uint32_t v) { value(static_cast<int64_t>(v)); }
    void value(int32_t v) { value(static_cast<int64_t>(v)); }
    // Written with enough digits to read back the same float; null when not finite.
    void value(double v);
    void value(const QString &s);
    void value(bool v);

    // key + value in one call.
    template <typename T> void field(const char *name, const T &v)
    {
        key(name);
        value(v);
    }

    const QByteArray &data() const { return m_out; }
    QByteArray takeData() { return std::move(m_out); }

    static QByteArray quoted(const QString &s);

private:
    struct Level {
        bool isArray;
        bool isInline;
        bool empty;
    };
    void beforeValue();
    void newline();

    QByteArray m_out;
    std::vector<Level> m_levels;
    bool m_afterKey = false;
};

} // namespace melonta
