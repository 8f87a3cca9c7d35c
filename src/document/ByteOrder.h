#pragma once
// Little-endian load and store of fixed-size integers and floats in byte
// buffers; every record of the score file and the clipboard is little-endian.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace melonta {

template <typename T> inline void putLE(uint8_t *out, T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    using U = std::conditional_t<
        sizeof(T) == 1, uint8_t,
        std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    U bits;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <typename T> inline T getLE(const uint8_t *in)
{
    static_assert(std::is_trivially_copyable_v<T>);
    using U = std::conditional_t<
        sizeof(T) == 1, uint8_t,
        std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    U bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<U>(static_cast<U>(in[i]) << (8 * i));
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

} // namespace melonta
