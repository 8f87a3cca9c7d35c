#pragma once
// The 92-byte logical-font record that score files, clipboard blocks and the
// settings database carry for every cell and part. Kept as plain data so the
// byte layout round-trips exactly; FontMapping turns it into a QFont.

#include <QString>
#include <array>
#include <cstdint>

namespace melonta {

struct LogFont {
    static constexpr int kFaceLength = 32; // UTF-16 units, NUL-padded
    static constexpr int kRecordSize = 92;

    int32_t height = 0; // negative: em height in layout units
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::array<char16_t, kFaceLength> face{};

    QString faceName() const;
    // Stores at most 31 units so the record always keeps a terminating NUL.
    void setFaceName(const QString &name);

    // The default font of a new notation cell: -32 high, weight 500,
    // decorative family, face "Melonta".
    static LogFont notationDefault();

    void writeTo(uint8_t *out) const; // exactly kRecordSize bytes
    static LogFont readFrom(const uint8_t *in); // exactly kRecordSize bytes

    friend bool operator==(const LogFont &, const LogFont &) = default;
};

// A notation face has "M" as its first and "o" as its fourth character
// ("Melonta", "Melonta1", "Melonta2").
bool isNotationFace(const QString &face);
bool isNotationFace(const LogFont &font);

} // namespace melonta
