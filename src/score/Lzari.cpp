#include "score/Lzari.h"

#include "document/ByteOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace melonta {
namespace {

constexpr int N = Lzari::kRingSize;
constexpr int F = Lzari::kLookAhead;
constexpr int THRESHOLD = Lzari::kThreshold;
constexpr int NIL = N; // "no node" in the match tree
constexpr int kSymbols = 256 - THRESHOLD + F; // 256 literals + lengths 3..60 = 314

// The arithmetic coder works on 17-bit integers.
constexpr uint32_t Q1 = 1u << 15;
constexpr uint32_t Q2 = 2 * Q1;
constexpr uint32_t Q3 = 3 * Q1;
constexpr uint32_t Q4 = 4 * Q1;
constexpr uint32_t kMaxCumulative = Q1 - 1;

// The decoder keeps a 17-bit window and the encoder closes with two bits,
// so on a valid stream the decoder looks at most 15 bits past the end of
// the data (fewer when the last byte has padding). One bit of slack; more
// than that means the stream was cut short.
constexpr int64_t kMaxBitsPastEnd = 16;

// The fixed distribution of match positions (near positions are more
// likely), as cumulative counts from the far end. Known when compiling, so
// dividing by its total becomes a multiplication.
constexpr std::array<uint32_t, N + 1> makePositionCum()
{
    std::array<uint32_t, N + 1> cum{};
    cum[N] = 0;
    for (int i = N; i >= 1; --i)
        cum[static_cast<size_t>(i - 1)] = cum[static_cast<size_t>(i)] + 10000 / static_cast<uint32_t>(i + 200);
    return cum;
}
constexpr std::array<uint32_t, N + 1> kPositionCum = makePositionCum();
constexpr uint32_t kPositionTotal = kPositionCum[0];

// Adaptive frequencies of the 314 literal/length symbols, kept sorted by
// frequency (symbol 1 is the most frequent).
struct Model {
    std::array<int, kSymbols> charToSym{};
    std::array<int, kSymbols + 1> symToChar{};
    std::array<uint32_t, kSymbols + 1> symFreq{};
    std::array<uint32_t, kSymbols + 1> symCum{};

    Model()
    {
        symCum[kSymbols] = 0;
        for (int sym = kSymbols; sym >= 1; --sym) {
            const int ch = sym - 1;
            charToSym[ch] = sym;
            symToChar[sym] = ch;
            symFreq[sym] = 1;
            symCum[sym - 1] = symCum[sym] + symFreq[sym];
        }
        symFreq[0] = 0; // sentinel: differs from every real frequency
    }

    void update(int sym)
    {
        if (symCum[0] >= kMaxCumulative) {
            // Halve every frequency (never below 1) to keep totals in range.
            uint32_t c = 0;
            for (int i = kSymbols; i > 0; --i) {
                symCum[i] = c;
                symFreq[i] = (symFreq[i] + 1) >> 1;
                c += symFreq[i];
            }
            symCum[0] = c;
        }
        // Move the symbol in front of all with the same frequency so the
        // table stays sorted after the increment.
        int i = sym;
        while (symFreq[i] == symFreq[i - 1])
            --i;
        if (i < sym) {
            const int chI = symToChar[i];
            const int chSym = symToChar[sym];
            symToChar[i] = chSym;
            symToChar[sym] = chI;
            charToSym[chI] = sym;
            charToSym[chSym] = i;
        }
        ++symFreq[i];
        // Every cumulative count in front of the symbol grows by one; a
        // forward loop over a plain range lets the compiler use vectors.
        uint32_t *cum = symCum.data();
        for (int j = 0; j < i; ++j)
            ++cum[j];
    }
};

// ---------------------------------------------------------------------------
// Encoder

class Encoder {
public:
    Encoder(const QByteArray &input, std::atomic<qint64> *progress)
        : m_in(input)
        , m_progress(progress)
    {
        m_out.reserve(input.size() / 2 + 16);
    }

    QByteArray run()
    {
        const auto *in = reinterpret_cast<const uint8_t *>(m_in.constData());
        const qsizetype inSize = m_in.size();
        qsizetype inPos = 0;

        initTree();
        int s = 0;
        int r = N - F;
        for (int i = s; i < r; ++i)
            m_text[static_cast<size_t>(i)] = ' ';
        int len = 0;
        for (; len < F && inPos < inSize; ++len)
            m_text[static_cast<size_t>(r + len)] = in[inPos++];
        for (int i = 1; i <= F; ++i)
            insertNode(r - i);
        insertNode(r);
        do {
            if (m_progress)
                m_progress->store(inPos, std::memory_order_relaxed);
            if (m_matchLength > len)
                m_matchLength = len;
            if (m_matchLength <= THRESHOLD) {
                m_matchLength = 1;
                encodeChar(m_text[static_cast<size_t>(r)]);
            } else {
                encodeChar(255 - THRESHOLD + m_matchLength);
                encodePosition(m_matchPosition - 1);
            }
            const int lastMatchLength = m_matchLength;
            int i = 0;
            for (; i < lastMatchLength && inPos < inSize; ++i) {
                const uint8_t c = in[inPos++];
                deleteNode(s);
                m_text[static_cast<size_t>(s)] = c;
                // The copy past the ring's end lets matches run across the wrap.
                if (s < F - 1)
                    m_text[static_cast<size_t>(s + N)] = c;
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                insertNode(r);
            }
            while (i++ < lastMatchLength) {
                deleteNode(s);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                if (--len)
                    insertNode(r);
            }
        } while (len > 0);
        encodeEnd();
        return std::move(m_out);
    }

private:
    // --- match finding: one binary search tree per first byte -------------
    void initTree()
    {
        for (int i = N + 1; i <= N + 256; ++i)
            m_rson[static_cast<size_t>(i)] = NIL;
        for (int i = 0; i < N; ++i)
            m_dad[static_cast<size_t>(i)] = NIL;
    }

    // The length of the common prefix of a and b within the look-ahead,
    // checking from their second byte (the first is equal by construction),
    // and in *cmp the difference of the first bytes that differ (0 if none).
    // Eight bytes at a time: repetitive records make these prefixes long.
    static int compareFrom1(const uint8_t *a, const uint8_t *b, int *cmp)
    {
        int i = 1;
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 8 <= F; i += 8) {
                uint64_t x;
                uint64_t y;
                std::memcpy(&x, a + i, 8);
                std::memcpy(&y, b + i, 8);
                if (x != y) {
                    i += std::countr_zero(x ^ y) / 8;
                    *cmp = a[i] - b[i];
                    return i;
                }
            }
        }
        for (; i < F; ++i) {
            *cmp = a[i] - b[i];
            if (*cmp != 0)
                return i;
        }
        *cmp = 0;
        return F;
    }

    // Inserts the string at r into the tree and finds the longest match
    // (the nearest one among equally long matches).
    void insertNode(int r)
    {
        int cmp = 1;
        const uint8_t *key = &m_text[static_cast<size_t>(r)];
        int p = N + 1 + key[0];
        m_rson[static_cast<size_t>(r)] = m_lson[static_cast<size_t>(r)] = NIL;
        m_matchLength = 0;
        for (;;) {
            if (cmp >= 0) {
                if (m_rson[static_cast<size_t>(p)] != NIL) {
                    p = m_rson[static_cast<size_t>(p)];
                } else {
                    m_rson[static_cast<size_t>(p)] = r;
                    m_dad[static_cast<size_t>(r)] = p;
                    return;
                }
            } else {
                if (m_lson[static_cast<size_t>(p)] != NIL) {
                    p = m_lson[static_cast<size_t>(p)];
                } else {
                    m_lson[static_cast<size_t>(p)] = r;
                    m_dad[static_cast<size_t>(r)] = p;
                    return;
                }
            }
            const int i = compareFrom1(key, &m_text[static_cast<size_t>(p)], &cmp);
            if (i > THRESHOLD) {
                if (i > m_matchLength) {
                    m_matchPosition = (r - p) & (N - 1);
                    m_matchLength = i;
                    if (m_matchLength >= F)
                        break;
                } else if (i == m_matchLength) {
                    const int distance = (r - p) & (N - 1);
                    if (distance < m_matchPosition)
                        m_matchPosition = distance;
                }
            }
        }
        // A full-length match: r replaces p in the tree.
        m_dad[static_cast<size_t>(r)] = m_dad[static_cast<size_t>(p)];
        m_lson[static_cast<size_t>(r)] = m_lson[static_cast<size_t>(p)];
        m_rson[static_cast<size_t>(r)] = m_rson[static_cast<size_t>(p)];
        m_dad[static_cast<size_t>(m_lson[static_cast<size_t>(p)])] = r;
        m_dad[static_cast<size_t>(m_rson[static_cast<size_t>(p)])] = r;
        const int parent = m_dad[static_cast<size_t>(p)];
        if (m_rson[static_cast<size_t>(parent)] == p)
            m_rson[static_cast<size_t>(parent)] = r;
        else
            m_lson[static_cast<size_t>(parent)] = r;
        m_dad[static_cast<size_t>(p)] = NIL;
    }

    void deleteNode(int p)
    {
        auto &dad = m_dad;
        auto &lson = m_lson;
        auto &rson = m_rson;
        const auto at = [](int v) { return static_cast<size_t>(v); };
        if (dad[at(p)] == NIL)
            return;
        int q;
        if (rson[at(p)] == NIL) {
            q = lson[at(p)];
        } else if (lson[at(p)] == NIL) {
            q = rson[at(p)];
        } else {
            q = lson[at(p)];
            if (rson[at(q)] != NIL) {
                do {
                    q = rson[at(q)];
                } while (rson[at(q)] != NIL);
                rson[at(dad[at(q)])] = lson[at(q)];
                dad[at(lson[at(q)])] = dad[at(q)];
                lson[at(q)] = lson[at(p)];
                dad[at(lson[at(p)])] = q;
            }
            rson[at(q)] = rson[at(p)];
            dad[at(rson[at(p)])] = q;
        }
        dad[at(q)] = dad[at(p)];
        if (rson[at(dad[at(p)])] == p)
            rson[at(dad[at(p)])] = q;
        else
            lson[at(dad[at(p)])] = q;
        dad[at(p)] = NIL;
    }

    // --- arithmetic coder ---------------------------------------------------
    void putBit(int bit)
    {
        if (bit)
            m_bitBuffer |= m_bitMask;
        m_bitMask >>= 1;
        if (m_bitMask == 0) {
            m_out.append(static_cast<char>(m_bitBuffer));
            m_bitBuffer = 0;
            m_bitMask = 128;
        }
    }

    // One decided bit, then the opposite bit for every pending middle shift.
    void output(int bit)
    {
        putBit(bit);
        for (; m_shifts > 0; --m_shifts)
            putBit(!bit);
    }

    void normalise()
    {
        for (;;) {
            if (m_high <= Q2) {
                output(0);
            } else if (m_low >= Q2) {
                output(1);
                m_low -= Q2;
                m_high -= Q2;
            } else if (m_low >= Q1 && m_high <= Q3) {
                ++m_shifts;
                m_low -= Q1;
                m_high -= Q1;
            } else {
                break;
            }
            m_low += m_low;
            m_high += m_high;
        }
    }

    void encodeChar(int ch)
    {
        const int sym = m_model.charToSym[static_cast<size_t>(ch)];
        const uint64_t range = m_high - m_low;
        const uint64_t total = m_model.symCum[0];
        m_high = m_low + static_cast<uint32_t>(range * m_model.symCum[static_cast<size_t>(sym - 1)] / total);
        m_low += static_cast<uint32_t>(range * m_model.symCum[static_cast<size_t>(sym)] / total);
        normalise();
        m_model.update(sym);
    }

    void encodePosition(int position)
    {
        const uint64_t range = m_high - m_low;
        m_high = m_low + static_cast<uint32_t>(range * kPositionCum[static_cast<size_t>(position)] / kPositionTotal);
        m_low += static_cast<uint32_t>(range * kPositionCum[static_cast<size_t>(position + 1)] / kPositionTotal);
        normalise();
    }

    void encodeEnd()
    {
        ++m_shifts;
        output(m_low < Q1 ? 0 : 1);
        for (int i = 0; i < 7; ++i)
            putBit(0);
    }

    const QByteArray &m_in;
    std::atomic<qint64> *m_progress;
    QByteArray m_out;
    Model m_model;
    std::array<uint8_t, N + F - 1> m_text{};
    std::array<int, N + 1> m_lson{};
    std::array<int, N + 257> m_rson{};
    std::array<int, N + 1> m_dad{};
    int m_matchPosition = 0;
    int m_matchLength = 0;
    uint32_t m_low = 0;
    uint32_t m_high = Q4;
    int m_shifts = 0;
    unsigned m_bitBuffer = 0;
    unsigned m_bitMask = 128;
};

// ---------------------------------------------------------------------------
// Decoder

class Decoder {
public:
    Decoder(const uint8_t *data, qsizetype size)
        : m_data(data)
        , m_size(size)
    {
    }

    QByteArray run(uint32_t length)
    {
        // Grow with the output instead of trusting the stated length: a
        // stream that ends early is caught long before a large claim is met.
        uint64_t capacity = std::min<uint64_t>(length, uint64_t(m_size) * 64 + 4096);
        QByteArray out(static_cast<qsizetype>(capacity), Qt::Uninitialized);
        auto *dst = reinterpret_cast<uint8_t *>(out.data());

        // The coder's state lives in locals, so it stays in registers while
        // output bytes are written (a byte store may alias any member).
        Bits bits{m_data, m_size};
        uint32_t low = 0;
        uint32_t high = Q4;
        uint32_t value = 0;
        for (int i = 0; i < 17; ++i)
            value = 2 * value + bits.take(1);

        // Renormalising doubles the interval until it spans more than a
        // quarter around the middle. The classic coder does it one step at a
        // time, choosing the step by comparing the bounds, and those choices
        // follow the compressed bits, so a processor cannot predict them.
        // Here the number of each kind of step is read off the bounds' bits:
        // - first, one step for every leading bit both bounds share; each
        //   shifts that bit out (0s come in below the low bound, 1s below the
        //   high one);
        // - then, one step for every following bit where the low bound
        //   reads 1 and the high bound 0; each removes the second bit (the
        //   classic "underflow" step, which keeps the first).
        // After them neither kind applies any more. The bits are read in the
        // classic order, so exactly the same bits are taken. On a valid
        // stream the value lies between the bounds and shares their steps.
        constexpr uint32_t kMask = Q4 - 1;
        constexpr uint32_t kBelowTop = Q2 - 1;
        // Inlined, so the coder's state stays in registers.
        const auto normalise = [&]() __attribute__((always_inline))
        {
            uint32_t top = high - 1; // inclusive upper bound
            // Bits are counted in a 17-bit field moved to the top of 32.
            const int shared = std::min(std::countl_zero((low ^ top) << 15), 17);
            low = (low << shared) & kMask;
            top = ((top << shared) | ((1u << shared) - 1)) & kMask;
            value = ((value << shared) & kMask) | bits.take(shared);
            // Now the low bound reads 0 and the high bound 1 in the first bit.
            const int underflow = std::min(std::countl_one(low << 16), std::countl_zero(top << 16));
            low = (low << underflow) & kBelowTop;
            top = Q2 | ((top << underflow) & kBelowTop) | ((1u << underflow) - 1);
            value = (value & Q2) | ((value << underflow) & kBelowTop) | bits.take(underflow);
            high = top + 1;
        };

        uint64_t count = 0;
        while (count < length) {
            if (capacity - count < static_cast<uint64_t>(F)) {
                capacity = std::min<uint64_t>(length, std::max<uint64_t>(capacity * 2, count + F));
                out.resize(static_cast<qsizetype>(capacity));
                dst = reinterpret_cast<uint8_t *>(out.data());
            }
            // A literal or a match length. Unsigned arithmetic wraps on
            // corrupt data exactly as the format's 32-bit reference does;
            // the search still lands on a valid symbol.
            uint32_t range = high - low;
            uint32_t total = m_model.symCum[0];
            uint32_t x = static_cast<uint32_t>(((value - low + 1) * total - 1) / range);
            const int sym = findSymbol(x);
            // range <= 2^17 and every count < 2^15: the products fit 32 bits.
            high = low + range * m_model.symCum[static_cast<size_t>(sym - 1)] / total;
            low += range * m_model.symCum[static_cast<size_t>(sym)] / total;
            normalise();
            const int c = m_model.symToChar[static_cast<size_t>(sym)];
            m_model.update(sym);

            if (c < 256) {
                dst[count++] = static_cast<uint8_t>(c);
            } else {
                range = high - low;
                x = static_cast<uint32_t>(((value - low + 1) * kPositionTotal - 1) / range);
                const int position = positionOf(x);
                high = low + range * kPositionCum[static_cast<size_t>(position)] / kPositionTotal;
                low += range * kPositionCum[static_cast<size_t>(position + 1)] / kPositionTotal;
                normalise();

                // The ring of the format holds the last 4096 bytes of the
                // output, so a match is copied from the output itself; the
                // ring's places not yet written hold spaces.
                const uint64_t distance = static_cast<uint64_t>(position) + 1;
                const int matchLength = c - 255 + THRESHOLD;
                if (count + static_cast<uint64_t>(matchLength) > length)
                    throw LzariError(LzariError::Kind::LengthMismatch, "compressed data runs past the stated length of "
                                                                           + std::to_string(length) + " bytes");
                uint8_t *to = dst + count;
                if (distance <= count) {
                    const uint8_t *from = to - distance;
                    if (distance >= static_cast<uint64_t>(matchLength)) {
                        std::memcpy(to, from, static_cast<size_t>(matchLength));
                    } else {
                        // Overlapping: the match repeats its own output.
                        for (int k = 0; k < matchLength; ++k)
                            to[k] = from[k];
                    }
                } else {
                    for (int k = 0; k < matchLength; ++k) {
                        const uint64_t at = count + static_cast<uint64_t>(k);
                        to[k] = at >= distance ? dst[at - distance] : uint8_t(' ');
                    }
                }
                count += static_cast<uint64_t>(matchLength);
            }
            if (bits.pastEnd() > kMaxBitsPastEnd)
                throw LzariError(LzariError::Kind::Truncated, "compressed data ends early: " + std::to_string(count)
                                                                  + " of " + std::to_string(length) + " bytes decoded");
        }
        // Every byte the decoder started must belong to the stream, and no
        // whole byte may be left over.
        if (bits.bytesStarted() < m_size)
            throw LzariError(LzariError::Kind::LengthMismatch, "compressed data continues after the stated length of "
                                                                   + std::to_string(length) + " bytes");
        out.truncate(static_cast<qsizetype>(count));
        return out;
    }

private:
    // Bits most significant first, 0 to 17 at a time, read with one
    // unaligned 8-byte load from the byte that holds the next bit; past the
    // end the bits read as 1, as the classic reader's end-of-file value
    // does, and are counted.
    struct Bits {
        const uint8_t *data;
        int64_t size;
        int64_t taken = 0; // bits handed out

        uint32_t take(int k)
        {
            const int64_t byte = taken >> 3;
            uint64_t w;
            if (byte + 8 <= size) {
                std::memcpy(&w, data + byte, 8);
                if constexpr (std::endian::native == std::endian::little)
                    w = __builtin_bswap64(w);
            } else {
                w = 0;
                for (int i = 0; i < 8; ++i)
                    w = (w << 8) | (byte + i < size ? data[byte + i] : 0xFFu);
            }
            w <<= (taken & 7);
            taken += k;
            // Two shifts, so that taking no bits gives 0 without a branch.
            return static_cast<uint32_t>((w >> (63 - k)) >> 1);
        }
        int64_t pastEnd() const { return taken - size * 8; }
        int64_t bytesStarted() const { return (taken + 7) / 8; }
    };

    // The symbol whose cumulative interval holds x: the smallest i >= 1
    // with symCum[i] <= x. Frequent symbols sit at the front of the table,
    // so a short scan finds most; the rest are found by bisection.
    int findSymbol(uint32_t x) const
    {
        const auto &cum = m_model.symCum;
        constexpr int kScan = 8;
        for (int i = 1; i <= kScan; ++i)
            if (cum[static_cast<size_t>(i)] <= x)
                return i;
        int i = kScan + 1;
        int j = kSymbols;
        while (i < j) {
            const int k = (i + j) / 2;
            if (cum[static_cast<size_t>(k)] > x)
                i = k + 1;
            else
                j = k;
        }
        return i;
    }

    // The position distribution never changes, so the position of every
    // cumulative value is looked up in a table made once. Values at or past
    // the total (only corrupt data gives them) fall in position 0, as the
    // bisection of the classic decoder gives.
    static int positionOf(uint32_t x)
    {
        static const std::vector<uint16_t> table = [] {
            std::vector<uint16_t> t(kPositionTotal);
            for (int p = 0; p < N; ++p)
                for (uint32_t v = kPositionCum[static_cast<size_t>(p + 1)]; v < kPositionCum[static_cast<size_t>(p)];
                     ++v)
                    t[v] = static_cast<uint16_t>(p);
            return t;
        }();
        return x < table.size() ? table[x] : 0;
    }

    const uint8_t *m_data;
    qsizetype m_size;
    Model m_model;
};

} // namespace

QByteArray Lzari::compress(const QByteArray &data, std::atomic<qint64> *progress)
{
    if (data.isEmpty())
        return {};
    auto encoder = std::make_unique<Encoder>(data, progress);
    return encoder->run();
}

uint64_t Lzari::maximumDecodedLength(qsizetype streamSize)
{
    // The cheapest symbol is a literal the model gives at most
    // 32454/32767 of the interval (the other 313 symbols keep a frequency
    // of at least 1 under a total below 32767); with the rounding of the
    // 17-bit interval it still costs more than 0.0138 bits, so one bit
    // carries at most 73 bytes. A match (at most 60 bytes) costs over 9
    // bits for its position alone. The decoder reads at most
    // 8 * size + 16 bits, two of which may go to the final interval.
    return (uint64_t(streamSize) * 8 + 16 + 2) * 73;
}

QByteArray Lzari::decompress(const char *stream, qsizetype size, uint32_t length)
{
    if (length == 0)
        return {};
    if (length > maximumDecodedLength(size))
        throw LzariError(LzariError::Kind::TooLong, "stated length of " + std::to_string(length)
                                                        + " bytes is more than " + std::to_string(size)
                                                        + " bytes of compressed data can hold");
    auto decoder = std::make_unique<Decoder>(reinterpret_cast<const uint8_t *>(stream), size);
    return decoder->run(length);
}

QByteArray Lzari::pack(const QByteArray &data, std::atomic<qint64> *progress)
{
    uint8_t header[4];
    putLE<uint32_t>(header, static_cast<uint32_t>(data.size()));
    QByteArray out(reinterpret_cast<const char *>(header), 4);
    out.append(compress(data, progress));
    return out;
}

QByteArray Lzari::unpack(const QByteArray &container)
{
    if (container.size() < 4)
        throw LzariError(LzariError::Kind::Truncated,
                         "data of " + std::to_string(container.size()) + " bytes is too short for the length field");
    const auto length = getLE<uint32_t>(reinterpret_cast<const uint8_t *>(container.constData()));
    return decompress(container.constData() + 4, container.size() - 4, length);
}

} // namespace melonta
