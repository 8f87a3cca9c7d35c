#include "document/Archive.h"

#include "document/ByteOrder.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace melonta {

ArchiveReader::ArchiveReader(const QByteArray &data, ArchiveOwner owner)
    : m_held(data)
    , m_data(reinterpret_cast<const uint8_t *>(m_held.constData()))
    , m_size(m_held.size())
    , m_owner(owner)
{
}

ArchiveReader::ArchiveReader(const char *data, qsizetype size, ArchiveOwner owner)
    : m_data(reinterpret_cast<const uint8_t *>(data))
    , m_size(size)
    , m_owner(owner)
{
}

void ArchiveReader::require(qsizetype n) const
{
    if (n < 0 || n > m_size - m_pos)
        throw ArchiveError("record truncated at byte " + std::to_string(m_pos) + ": " + std::to_string(n)
                           + " more bytes needed, " + std::to_string(m_size - m_pos) + " left");
}

uint8_t ArchiveReader::readUInt8()
{
    require(1);
    return m_data[m_pos++];
}

int8_t ArchiveReader::readInt8() { return static_cast<int8_t>(readUInt8()); }

uint16_t ArchiveReader::readUInt16()
{
    require(2);
    const auto v = getLE<uint16_t>(m_data + m_pos);
    m_pos += 2;
    return v;
}

int16_t ArchiveReader::readInt16() { return static_cast<int16_t>(readUInt16()); }

uint32_t ArchiveReader::readUInt32()
{
    require(4);
    const auto v = getLE<uint32_t>(m_data + m_pos);
    m_pos += 4;
    return v;
}

int32_t ArchiveReader::readInt32() { return static_cast<int32_t>(readUInt32()); }

float ArchiveReader::readFloat()
{
    require(4);
    const auto v = getLE<float>(m_data + m_pos);
    m_pos += 4;
    return v;
}

void ArchiveReader::readBytes(void *out, qsizetype n)
{
    require(n);
    std::memcpy(out, m_data + m_pos, static_cast<size_t>(n));
    m_pos += n;
}

int32_t ArchiveReader::peekInt32() const
{
    require(4);
    return getLE<int32_t>(m_data + m_pos);
}

uint32_t ArchiveReader::readStringLength(bool *unicode)
{
    *unicode = false;
    uint8_t byteLength = readUInt8();
    if (byteLength < 0xFF)
        return byteLength;
    uint16_t wordLength = readUInt16();
    if (wordLength == 0xFFFE) {
        // UTF-16 mark; the real length follows in the same three forms.
        *unicode = true;
        byteLength = readUInt8();
        if (byteLength < 0xFF)
            return byteLength;
        wordLength = readUInt16();
    }
    if (wordLength < 0xFFFF)
        return wordLength;
    return readUInt32();
}

QString ArchiveReader::readString()
{
    bool unicode = false;
    const uint32_t length = readStringLength(&unicode);
    if (unicode) {
        const qsizetype bytes = static_cast<qsizetype>(length) * 2;
        require(bytes);
        QString s(static_cast<qsizetype>(length), Qt::Uninitialized);
        for (uint32_t i = 0; i < length; ++i)
            s[i] = QChar(getLE<uint16_t>(m_data + m_pos + 2 * i));
        m_pos += bytes;
        return s;
    }
    require(length);
    QByteArray raw(reinterpret_cast<const char *>(m_data + m_pos), static_cast<qsizetype>(length));
    m_pos += length;
    return decodeGbk(raw);
}

LogFont ArchiveReader::readLogFont()
{
    require(LogFont::kRecordSize);
    LogFont font = LogFont::readFrom(m_data + m_pos);
    m_pos += LogFont::kRecordSize;
    return font;
}

Box ArchiveReader::readBox()
{
    Box box;
    box.left = readInt32();
    box.top = readInt32();
    box.right = readInt32();
    box.bottom = readInt32();
    return box;
}

namespace {

// Makes room for n more bytes at the end and returns where they go. Growing
// the capacity geometrically and writing in place keeps the many small
// fields of a large record cheap (undo snapshots write one per edit).
uint8_t *appendSpace(QByteArray &buffer, qsizetype n)
{
    const qsizetype at = buffer.size();
    if (buffer.capacity() - at < n)
        buffer.reserve(std::max(2 * buffer.capacity(), at + n));
    buffer.resize(at + n);
    return reinterpret_cast<uint8_t *>(buffer.data()) + at;
}

} // namespace

void ArchiveWriter::writeUInt8(uint8_t v) { *appendSpace(m_buffer, 1) = v; }

void ArchiveWriter::writeUInt16(uint16_t v) { putLE(appendSpace(m_buffer, 2), v); }

void ArchiveWriter::writeUInt32(uint32_t v) { putLE(appendSpace(m_buffer, 4), v); }

void ArchiveWriter::writeFloat(float v) { putLE(appendSpace(m_buffer, 4), v); }

void ArchiveWriter::writeBytes(const void *data, qsizetype n)
{
    if (n > 0)
        std::memcpy(appendSpace(m_buffer, n), data, static_cast<size_t>(n));
}

void ArchiveWriter::writeString(const QString &s)
{
    writeUInt8(0xFF);
    writeUInt16(0xFFFE);
    const qsizetype length = s.size();
    if (length < 0xFF) {
        writeUInt8(static_cast<uint8_t>(length));
    } else if (length < 0xFFFE) {
        writeUInt8(0xFF);
        writeUInt16(static_cast<uint16_t>(length));
    } else {
        writeUInt8(0xFF);
        writeUInt16(0xFFFF);
        writeUInt32(static_cast<uint32_t>(length));
    }
    uint8_t *out = appendSpace(m_buffer, 2 * length);
    for (qsizetype i = 0; i < length; ++i)
        putLE<uint16_t>(out + 2 * i, s.at(i).unicode());
}

void ArchiveWriter::writeLogFont(const LogFont &font)
{
    uint8_t bytes[LogFont::kRecordSize];
    font.writeTo(bytes);
    writeBytes(bytes, LogFont::kRecordSize);
}

void ArchiveWriter::writeBox(const Box &box)
{
    writeInt32(box.left);
    writeInt32(box.top);
    writeInt32(box.right);
    writeInt32(box.bottom);
}

QString decodeGbk(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    iconv_t cd = iconv_open("UTF-16LE", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    std::vector<char> out(static_cast<size_t>(bytes.size()) * 2 + 4);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char *outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            if (outLeft < 2)
                break;
            // An invalid or incomplete sequence: show U+FFFD and go on.
            *outPtr++ = static_cast<char>(0xFD);
            *outPtr++ = static_cast<char>(0xFF);
            outLeft -= 2;
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    const auto units = static_cast<qsizetype>((outPtr - out.data()) / 2);
    QString s(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
        s[i] = QChar(getLE<uint16_t>(reinterpret_cast<const uint8_t *>(out.data()) + 2 * i));
    return s;
}

} // namespace melonta
