#include "document/GlyphTables.h"

#include <QFile>

namespace melonta {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// White space as the C library's isspace sees it in the "C" locale.
bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

} // namespace

uint32_t parseHexPiece(const QString &piece)
{
    qsizetype i = 0;
    const qsizetype n = piece.size();
    while (i < n && isSpace(piece.at(i)))
        ++i;
    // "0x" only counts as a prefix when a digit follows; "0xg" reads as 0.
    if (i + 2 < n && piece.at(i) == u'0' && (piece.at(i + 1) == u'x' || piece.at(i + 1) == u'X')
        && hexDigit(piece.at(i + 2)) >= 0)
        i += 2;
    uint64_t value = 0;
    for (; i < n; ++i) {
        const int digit = hexDigit(piece.at(i));
        if (digit < 0)
            break;
        value = value * 16 + uint64_t(digit);
        if (value > 0xFFFFFFFFu)
            value = 0xFFFFFFFFu; // saturates like the C library's unsigned conversion
    }
    return uint32_t(value);
}

QList<uint32_t> parseAttachedCodes(const QString &content)
{
    QString text = content;
    if (text.startsWith(QChar(0xFEFF))) // byte order mark left by some editors
        text.remove(0, 1);
    QList<uint32_t> codes;
    const QStringList pieces = text.split(u',');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const bool last = i == pieces.size() - 1;
        if (last && i > 0 && pieces.at(i).isEmpty())
            break;
        codes.append(parseHexPiece(pieces.at(i)));
    }
    return codes;
}

QList<uint32_t> readAttachedCodesFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return parseAttachedCodes(QString());
    return parseAttachedCodes(QString::fromUtf8(file.readAll()));
}

QString GlyphTables::descriptorKey(uint32_t glyphCode)
{
    return QStringLiteral("$") + QString::number(glyphCode, 16).toUpper();
}

QString GlyphTables::symbolKey(int category, int index) { return QString::number(category) + QString::number(index); }

void GlyphTables::addSymbolRow(int category, int index, const QString &code)
{
    m_symbols.insert(symbolKey(category, index), code);
}

void GlyphTables::addDescriptorRow(const QString &key, const QString &descriptor)
{
    m_descriptors.insert(key, descriptor);
}

void GlyphTables::setAttachedCodes(const QList<uint32_t> &codes)
{
    m_attachedList = codes;
    m_attached = QSet<uint32_t>(codes.begin(), codes.end());
}

void GlyphTables::clear()
{
    m_descriptors.clear();
    m_symbols.clear();
    m_attachedList.clear();
    m_attached.clear();
}

QString GlyphTables::noteDescriptor(uint16_t glyphCode) const { return m_descriptors.value(descriptorKey(glyphCode)); }

uint32_t GlyphTables::symbolCode(int category, int index) const
{
    const auto it = m_symbols.constFind(symbolKey(category + 1, index + 1));
    if (it == m_symbols.constEnd())
        return 0;
    return parseHexPiece(it.value());
}

bool GlyphTables::isAttached(uint32_t glyphCode) const { return m_attached.contains(glyphCode); }

} // namespace melonta
