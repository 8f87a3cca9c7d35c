#pragma once
// One step of a score's undo history: what the document record written
// without a document carries, kept so that consecutive steps share what an
// edit left alone. The record's leading fields are kept as values, the part
// list as its record bytes (shared while unchanged) and the text as a
// TextSnapshot, whose cells are shared chunk by chunk.

#include "document/Box.h"
#include "document/TextSnapshot.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <unordered_set>

namespace melonta {

struct DocumentSnapshot {
    // The fields in front of the text: reserved entries, printer settings
    // and page geometry.
    struct Head {
        struct Reserved {
            int32_t int32 = 0;
            int16_t int16 = 0;
            uint8_t uint8 = 0;
            QString string;
        };
        std::array<Reserved, 8> reserved;
        int16_t paperSize = 0;
        int16_t orientation = 0;
        int16_t paperSource = 0;
        int32_t pageWidth = 0;
        int32_t pageHeight = 0;
        Box margins;
    };
    Head head;
    TextSnapshot text;
    QByteArray parts; // the part list record

    // Bytes held, not counting what `counted` already holds.
    qsizetype memoryUsage(std::unordered_set<const void *> &counted) const;
};

} // namespace melonta
