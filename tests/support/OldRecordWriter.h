#pragma once
// Writes text records and their cells in the layouts older program versions
// stored, so that readers can be checked against every layout without
// keeping old files around.

#include "document/Archive.h"
#include "document/LogFont.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace melonta::testing {

// One cell as a program of some version wrote it. Fields a layout lacks are
// simply not written.
struct OldCellRecord {
    uint32_t codeWord = 0x31;
    uint8_t fontMark = 223; // from 20130101: 223 = a font follows, else the last one is reused
    LogFont font = LogFont::notationDefault();
    QString text = QStringLiteral("1");
    int32_t reserved = 0;
    uint32_t colour = 0;
    Box box{0, 0, 0, 0}; // box and size: undo snapshots only
    int32_t width = 0;
    int32_t height = 0;
    int32_t columnPreset = 0, linePreset = 0, columnValue = 0, lineValue = 0;
    int32_t key = 0;
    int32_t underlines = 0;
    uint8_t channel = 0, program = 0;
    uint16_t volume = 0x7F7F;
    uint8_t tempo = 120;
    int8_t transpose = 0;
    std::array<int32_t, 100> legacy{};
};

// The fields in front of the cells of a text record.
struct OldTextHeader {
    Box textRect{40, 40, 700, 900};
    int32_t reserved = 0;
    Box margins{0, 0, 0, 0};
    int32_t defaultValue = 0; // default line spacing, from 20090501
    int32_t defaultPreset = 0;
};

inline void writeOldCell(ArchiveWriter &w, const OldCellRecord &c, int32_t version)
{
    w.writeUInt32(c.codeWord);
    if (version >= 20130101)
        w.writeUInt8(c.fontMark);
    if (version < 20130101 || c.fontMark == 223)
        w.writeLogFont(c.font);
    w.writeString(c.text);
    w.writeInt32(c.reserved);
    w.writeUInt32(c.colour);
    if (!w.belongsToDocument()) {
        w.writeBox(c.box);
        w.writeInt32(c.width);
        w.writeInt32(c.height);
    }
    if (version >= 20101001) {
        for (int32_t v : {c.columnPreset, c.linePreset, c.columnValue, c.lineValue})
            w.writeInt32(v);
    }
    if (version >= 20101007)
        w.writeInt32(c.key);
    if (version >= 20101016)
        w.writeInt32(c.underlines);
    if (version >= 20111001) {
        w.writeUInt8(c.channel);
        w.writeUInt8(c.program);
        w.writeUInt16(c.volume);
        w.writeUInt8(c.tempo);
        w.writeInt8(c.transpose);
    }
    if (version >= 20111001 && version <= 20120801) {
        for (int32_t v : c.legacy)
            w.writeInt32(v);
    }
}

// The whole text record: cell count, header, cells.
inline void writeOldTextRecord(ArchiveWriter &w, int32_t version, const OldTextHeader &header,
                               const std::vector<OldCellRecord> &cells)
{
    w.writeUInt32(static_cast<uint32_t>(cells.size()));
    w.writeBox(header.textRect);
    w.writeInt32(header.reserved);
    w.writeBox(header.margins);
    if (version >= 20090501) {
        w.writeInt32(header.defaultValue);
        w.writeInt32(header.defaultPreset);
    }
    for (const OldCellRecord &c : cells)
        writeOldCell(w, c, version);
}

} // namespace melonta::testing
