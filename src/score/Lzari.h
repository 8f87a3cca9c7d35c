#pragma once
// The compression of score files: LZ77 over a 4096-byte ring with adaptive
// arithmetic coding of literals, match lengths and match positions (the
// LZARI scheme). The encoder reproduces the classic coder's output bit for
// bit, so files we write are read by every older program; the decoder is
// bounded by its input and rejects truncated or inconsistent streams.

#include <QByteArray>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace melonta {

class LzariError : public std::runtime_error {
public:
    enum class Kind {
        Truncated, // the stream ended before the stated length was produced
        LengthMismatch, // the stream does not produce exactly the stated length
        TooLong, // the stated length is more than the stream can hold
    };
    LzariError(Kind kind, const std::string &what)
        : std::runtime_error(what)
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class Lzari {
public:
    // Ring and model sizes of the format.
    static constexpr int kRingSize = 4096;
    static constexpr int kLookAhead = 60;
    static constexpr int kThreshold = 2;

    // The compressed stream alone (no length prefix); empty for empty input.
    // When `progress` is given, it follows the number of input bytes
    // consumed so far (another thread may read it to show progress).
    static QByteArray compress(const QByteArray &data, std::atomic<qint64> *progress = nullptr);

    // Decodes exactly `length` bytes from the stream. Throws LzariError when
    // the stream ends early, yields a different length, leaves whole bytes
    // unread, or `length` exceeds what a stream of this size can produce.
    static QByteArray decompress(const char *stream, qsizetype size, uint32_t length);

    // The container of score files: uint32 little-endian length, then the
    // stream. A container shorter than four bytes is Truncated.
    static QByteArray pack(const QByteArray &data, std::atomic<qint64> *progress = nullptr);
    static QByteArray unpack(const QByteArray &container);

    // The largest length a stream of `streamSize` bytes can decode to.
    static uint64_t maximumDecodedLength(qsizetype streamSize);
};

} // namespace melonta
