#include "input/KeyTranslationTable.h"

#include "document/ByteOrder.h"

namespace melonta {

KeyTranslationTable::KeyTranslationTable() { loadKeyboardMap(QByteArray()); }

void KeyTranslationTable::loadKeyboardMap(const QByteArray &blob)
{
    // Work on a zeroed copy of the full size so a short blob cannot be read
    // past its end; missing entries simply stay 0.
    QByteArray map(kBlobSize, '\0');
    std::copy_n(blob.constData(), std::min<qsizetype>(blob.size(), kBlobSize), map.data());
    const auto *bytes = reinterpret_cast<const uint8_t *>(map.constData());

    for (int mode = 0; mode < kModeCount; ++mode) {
        auto &row = m_rows[static_cast<size_t>(mode)];
        for (int key = 0; key < kKeyCount; ++key) {
            if (key < kFirstKey) {
                row[static_cast<size_t>(key)] = static_cast<uint32_t>(key);
                continue;
            }
            const int offset = mode * kBlockBytes + (key - kFirstKey) * 4;
            const uint32_t stored = getLE<uint32_t>(bytes + offset);
            const uint32_t high = (static_cast<uint32_t>(mode) << 8) + static_cast<uint32_t>(key);
            row[static_cast<size_t>(key)] = (high << 16) + (stored & 0xFFFF);
        }
    }
}

uint32_t KeyTranslationTable::entry(int mode, int key) const
{
    if (mode < 0 || mode >= kModeCount || key < 0 || key >= kKeyCount)
        return 0;
    return m_rows[static_cast<size_t>(mode)][static_cast<size_t>(key)];
}

} // namespace melonta
