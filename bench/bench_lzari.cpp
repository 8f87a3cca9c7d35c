// LZARI decoding of a large score's record (100 pages, 8.9 MB): the
// program's decoder against a reference decoder kept here, written the way
// the classic 1989 C codec decodes (bisection for every symbol and
// position, one bit fetched at a time, matches copied through the
// 4096-byte ring), with the same bounds checks as the program's. Both must
// produce the record; the figure to compare is their time on it.
#include "score/CMelontaDoc.h"
#include "score/Lzari.h"

#include "BenchSupport.h"
#include "LongScore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace {

using namespace melonta;

constexpr int N = 4096;
constexpr int F = 60;
constexpr int THRESHOLD = 2;
constexpr int kSymbols = 256 - THRESHOLD + F;
constexpr uint32_t Q1 = 1u << 15;
constexpr uint32_t Q2 = 2 * Q1;
constexpr uint32_t Q3 = 3 * Q1;
constexpr uint32_t Q4 = 4 * Q1;
constexpr uint32_t kMaxCumulative = Q1 - 1;
constexpr int64_t kMaxBitsPastEnd = 16;

// Adaptive frequencies of the 314 literal/length symbols, kept sorted by
// frequency (symbol 1 is the most frequent), and the fixed distribution of
// match positions (near positions are more likely).
struct Model {
    std::array<int, kSymbols> charToSym{};
    std::array<int, kSymbols + 1> symToChar{};
    std::array<uint32_t, kSymbols + 1> symFreq{};
    std::array<uint32_t, kSymbols + 1> symCum{};
    std::array<uint32_t, N + 1> positionCum{};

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
        positionCum[N] = 0;
        for (int i = N; i >= 1; --i)
            positionCum[i - 1] = positionCum[i] + 10000 / (i + 200);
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
        while (--i >= 0)
            ++symCum[i];
    }

    // The symbol whose cumulative interval holds x.
    int findSymbol(uint32_t x) const
    {
        int i = 1;
        int j = kSymbols;
        while (i < j) {
            const int k = (i + j) / 2;
            if (symCum[k] > x)
                i = k + 1;
            else
                j = k;
        }
        return i;
    }

    int findPosition(uint32_t x) const
    {
        int i = 1;
        int j = N;
        while (i < j) {
            const int k = (i + j) / 2;
            if (positionCum[k] > x)
                i = k + 1;
            else
                j = k;
        }
        return i - 1;
    }
};

// ---------------------------------------------------------------------------
// Encoder

class ReferenceDecoder {
public:
    ReferenceDecoder(const uint8_t *data, qsizetype size)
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

        for (int i = 0; i < 17; ++i)
            m_value = 2 * m_value + getBit();
        std::array<uint8_t, N> ring;
        ring.fill(' ');
        int r = N - F;
        uint64_t count = 0;
        while (count < length) {
            if (capacity - count < static_cast<uint64_t>(F)) {
                capacity = std::min<uint64_t>(length, std::max<uint64_t>(capacity * 2, count + F));
                out.resize(static_cast<qsizetype>(capacity));
                dst = reinterpret_cast<uint8_t *>(out.data());
            }
            const int c = decodeChar();
            if (c < 256) {
                dst[count++] = static_cast<uint8_t>(c);
                ring[static_cast<size_t>(r)] = static_cast<uint8_t>(c);
                r = (r + 1) & (N - 1);
            } else {
                const int from = (r - decodePosition() - 1) & (N - 1);
                const int matchLength = c - 255 + THRESHOLD;
                if (count + static_cast<uint64_t>(matchLength) > length)
                    throw std::runtime_error("past the stated length");
                for (int k = 0; k < matchLength; ++k) {
                    const uint8_t b = ring[static_cast<size_t>((from + k) & (N - 1))];
                    dst[count++] = b;
                    ring[static_cast<size_t>(r)] = b;
                    r = (r + 1) & (N - 1);
                }
            }
            if (m_bitsPastEnd > kMaxBitsPastEnd)
                throw std::runtime_error("bad stream");
        }
        if (m_pos < m_size)
            throw std::runtime_error("bad stream");
        out.truncate(static_cast<qsizetype>(count));
        return out;
    }

private:
    // Bits most significant first; past the end the bits read as 1, as the
    // classic reader's end-of-file value does, and are counted.
    int getBit()
    {
        m_mask >>= 1;
        if (m_mask == 0) {
            m_buffer = m_pos < m_size ? m_data[m_pos] : 0xFFu;
            ++m_pos;
            m_mask = 128;
        }
        if (m_pos > m_size)
            ++m_bitsPastEnd;
        return (m_buffer & m_mask) != 0;
    }

    void normalise()
    {
        // Each pass doubles the interval, which never exceeds 2^17, so the
        // loop ends after at most 17 passes whatever the data says.
        for (;;) {
            if (m_low >= Q2) {
                m_value -= Q2;
                m_low -= Q2;
                m_high -= Q2;
            } else if (m_low >= Q1 && m_high <= Q3) {
                m_value -= Q1;
                m_low -= Q1;
                m_high -= Q1;
            } else if (m_high > Q2) {
                break;
            }
            m_low += m_low;
            m_high += m_high;
            m_value = 2 * m_value + static_cast<uint32_t>(getBit());
        }
    }

    int decodeChar()
    {
        const uint32_t range = m_high - m_low;
        const uint32_t total = m_model.symCum[0];
        // Unsigned arithmetic wraps on corrupt data exactly as the format's
        // 32-bit reference does; the search still lands on a valid symbol.
        const uint32_t x = static_cast<uint32_t>(((m_value - m_low + 1) * total - 1) / range);
        const int sym = m_model.findSymbol(x);
        m_high = m_low + static_cast<uint32_t>(uint64_t(range) * m_model.symCum[static_cast<size_t>(sym - 1)] / total);
        m_low += static_cast<uint32_t>(uint64_t(range) * m_model.symCum[static_cast<size_t>(sym)] / total);
        normalise();
        const int ch = m_model.symToChar[static_cast<size_t>(sym)];
        m_model.update(sym);
        return ch;
    }

    int decodePosition()
    {
        const uint32_t range = m_high - m_low;
        const uint32_t total = m_model.positionCum[0];
        const uint32_t x = static_cast<uint32_t>(((m_value - m_low + 1) * total - 1) / range);
        const int position = m_model.findPosition(x);
        m_high = m_low
                 + static_cast<uint32_t>(uint64_t(range) * m_model.positionCum[static_cast<size_t>(position)] / total);
        m_low
            += static_cast<uint32_t>(uint64_t(range) * m_model.positionCum[static_cast<size_t>(position + 1)] / total);
        normalise();
        return position;
    }

    const uint8_t *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    unsigned m_buffer = 0;
    unsigned m_mask = 0;
    int64_t m_bitsPastEnd = 0;
    Model m_model;
    uint32_t m_low = 0;
    uint32_t m_high = Q4;
    uint32_t m_value = 0;
};

QByteArray referenceUnpack(const QByteArray &container)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(container.constData());
    const uint32_t length
        = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    auto decoder = std::make_unique<ReferenceDecoder>(bytes + 4, container.size() - 4);
    return decoder->run(length);
}

struct Packed {
    QByteArray record;
    QByteArray container;
    Packed()
    {
        CMelontaDoc doc;
        bench::fillLongScore(doc, 100);
        record = doc.recordBytes(ArchiveOwner::Document);
        container = Lzari::pack(record);
    }
};

const Packed &packed()
{
    static const Packed p;
    return p;
}

void BM_LzariDecode_Reference(benchmark::State &state)
{
    const Packed &p = packed();
    if (referenceUnpack(p.container) != p.record)
        state.SkipWithError("the reference decoder does not give the record back");
    for (auto _ : state)
        benchmark::DoNotOptimize(referenceUnpack(p.container));
    state.SetBytesProcessed(state.iterations() * p.record.size());
}
BENCHMARK(BM_LzariDecode_Reference)->Unit(benchmark::kMillisecond);

void BM_LzariDecode_Program(benchmark::State &state)
{
    const Packed &p = packed();
    if (Lzari::unpack(p.container) != p.record)
        state.SkipWithError("the decoder does not give the record back");
    for (auto _ : state)
        benchmark::DoNotOptimize(Lzari::unpack(p.container));
    state.SetBytesProcessed(state.iterations() * p.record.size());
    state.counters["record_bytes"] = static_cast<double>(p.record.size());
}
BENCHMARK(BM_LzariDecode_Program)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return melonta::bench::runBenchmarks(argc, argv, melonta::bench::NotationFonts::Register);
}
