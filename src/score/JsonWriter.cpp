#include "score/JsonWriter.h"

#include <cmath>
#include <cstdio>

namespace melonta {

void JsonWriter::newline()
{
    m_out.append('\n');
    m_out.append(QByteArray(2 * static_cast<qsizetype>(m_levels.size()), ' '));
}

void JsonWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty())
        return;
    Level &level = m_levels.back();
    if (!level.empty)
        m_out.append(level.isInline ? ", " : ",");
    if (!level.isInline)
        newline();
    level.empty = false;
}

void JsonWriter::beginObject()
{
    beforeValue();
    m_out.append('{');
    m_levels.push_back({false, false, true});
}

void JsonWriter::endObject()
{
    const bool empty = m_levels.back().empty;
    m_levels.pop_back();
    if (!empty)
        newline();
    m_out.append('}');
}

void JsonWriter::beginArray(bool inlineArray)
{
    // Inside an inline array everything stays on the line.
    const bool parentInline = !m_levels.empty() && m_levels.back().isInline;
    beforeValue();
    m_out.append('[');
    m_levels.push_back({true, inlineArray || parentInline, true});
}

void JsonWriter::endArray()
{
    const Level level = m_levels.back();
    m_levels.pop_back();
    if (!level.empty && !level.isInline)
        newline();
    m_out.append(']');
}

void JsonWriter::key(const char *name)
{
    beforeValue();
    m_out.append('"');
    m_out.append(name);
    m_out.append("\": ");
    m_afterKey = true;
}

void JsonWriter::value(int64_t v)
{
    beforeValue();
    m_out.append(QByteArray::number(static_cast<qlonglong>(v)));
}

void JsonWriter::value(double v)
{
    beforeValue();
    if (!std::isfinite(v)) {
        m_out.append("null");
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    QByteArray text(buffer);
    // Keep it visibly a float: 0 is written 0.0.
    if (!text.contains('.') && !text.contains('e'))
        text.append(".0");
    m_out.append(text);
}

void JsonWriter::value(bool v)
{
    beforeValue();
    m_out.append(v ? "true" : "false");
}

void JsonWriter::value(const QString &s)
{
    beforeValue();
    m_out.append(quoted(s));
}

QByteArray JsonWriter::quoted(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() + 2);
    out.append('"');
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        switch (u) {
        case '"':
            out.append("\\\"");
            continue;
        case '\\':
            out.append("\\\\");
            continue;
        case '\b':
            out.append("\\b");
            continue;
        case '\f':
            out.append("\\f");
            continue;
        case '\n':
            out.append("\\n");
            continue;
        case '\r':
            out.append("\\r");
            continue;
        case '\t':
            out.append("\\t");
            continue;
        default:
            break;
        }
        if (u < 0x20 || u == 0x7F || (u >= 0xD800 && u <= 0xDFFF)) {
            // Control characters and every surrogate (paired or not) as
            // escapes of the UTF-16 unit: the reader rebuilds the exact units.
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(u));
            out.append(buffer);
        } else if (u < 0x80) {
            out.append(static_cast<char>(u));
        } else {
            // Any other unit of the basic plane as UTF-8.
            out.append(QString(c).toUtf8());
        }
    }
    out.append('"');
    return out;
}

} // namespace melonta
