// The score file codec on arbitrary bytes. As a container (length + stream)
// the decoder must end in data of exactly the stated length or in
// LzariError, never read outside the input or run away; and any input must
// compress into a container that decodes back to it.
#include "score/Lzari.h"

#include <cstdint>
#include <cstdlib>

using namespace melonta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Bytes outside the given range must not be read: copy into a buffer of
    // exactly the input's size.
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    try {
        const QByteArray decoded = Lzari::unpack(input);
        const uint32_t stated = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8
                                | static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
        if (static_cast<uint64_t>(decoded.size()) != stated)
            std::abort();
    } catch (const LzariError &) {
    }

    const QByteArray packed = Lzari::pack(input);
    if (Lzari::unpack(packed) != input)
        std::abort();
    return 0;
}
