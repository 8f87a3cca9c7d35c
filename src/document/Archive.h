#pragma once
// Little-endian reading and writing of records over an in-memory byte buffer.
// The same records serve score files (an archive that belongs to a document)
// and undo snapshots (one that does not); the flag changes what some records
// carry. Every read is bounds-checked: malformed input ends in ArchiveError.

#include "document/Box.h"
#include "document/LogFont.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace melonta {

// The one error type of malformed or truncated records.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const std::string &what)
        : std::runtime_error(what)
    {
    }
};

enum class ArchiveOwner { Document, NoDocument };

class ArchiveReader {
public:
    // Keeps its own (implicitly shared) reference to the bytes, so a reader
    // made over a temporary array stays valid.
    ArchiveReader(const QByteArray &data, ArchiveOwner owner);
    // Reads bytes the caller keeps alive for the reader's lifetime.
    ArchiveReader(const char *data, qsizetype size, ArchiveOwner owner);

    bool belongsToDocument() const { return m_owner == ArchiveOwner::Document; }

    uint8_t readUInt8();
    int8_t readInt8();
    uint16_t readUInt16();
    int16_t readInt16();
    uint32_t readUInt32();
    int32_t readInt32();
    float readFloat();
    // Copies n raw bytes into out.
    void readBytes(void *out, qsizetype n);
    // The next int32 without consuming it.
    int32_t peekInt32() const;
    // Archive string: UTF-16 with the 0xFF 0xFFFE mark, or unmarked 8-bit
    // text in the GBK code page.
    QString readString();
    LogFont readLogFont();
    // Four int32: left, top, right, bottom.
    Box readBox();

    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }

    // Throws unless n more bytes are available; record readers call it
    // before sizing anything from a count read from the data.
    void require(qsizetype n) const;

private:
    uint32_t readStringLength(bool *unicode);

    QByteArray m_held;
    const uint8_t *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    ArchiveOwner m_owner;
};

class ArchiveWriter {
public:
    explicit ArchiveWriter(ArchiveOwner owner)
        : m_owner(owner)
    {
    }

    bool belongsToDocument() const { return m_owner == ArchiveOwner::Document; }

    void writeUInt8(uint8_t v);
    void writeInt8(int8_t v) { writeUInt8(static_cast<uint8_t>(v)); }
    void writeUInt16(uint16_t v);
    void writeInt16(int16_t v) { writeUInt16(static_cast<uint16_t>(v)); }
    void writeUInt32(uint32_t v);
    void writeInt32(int32_t v) { writeUInt32(static_cast<uint32_t>(v)); }
    void writeFloat(float v);
    void writeBytes(const void *data, qsizetype n);
    // Always the UTF-16 form with the 0xFF 0xFFFE mark.
    void writeString(const QString &s);
    void writeLogFont(const LogFont &font);
    void writeBox(const Box &box);

    void reserve(qsizetype bytes) { m_buffer.reserve(bytes); }
    const QByteArray &data() const { return m_buffer; }
    QByteArray takeData() { return std::move(m_buffer); }

private:
    QByteArray m_buffer;
    ArchiveOwner m_owner;
};

// Decodes 8-bit text of the files' origin code page (GBK).
QString decodeGbk(const QByteArray &bytes);

} // namespace melonta
