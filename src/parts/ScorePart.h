#pragma once
// A positioned page component: a rectangle in document coordinates with
// what it shows (a drawn notation shape, glyphs, free text or a picture),
// its style bits and the note cells it follows. Plain data; PartList owns
// parts, PartRenderer draws them, NoteAnchoring moves them.

#include "document/Box.h"
#include "document/FileVersion.h"
#include "document/LogFont.h"
#include "parts/PartStyle.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace melonta {

class ArchiveReader;
class ArchiveWriter;

// Version stamps at which the part record changed.
namespace PartRecordVersion {
constexpr int32_t AnchorMode = 20101007; // anchorMode stored from here on
constexpr int32_t Current = kCurrentFileVersion;
} // namespace PartRecordVersion

class ScorePart {
public:
    static constexpr int kFlatRecordSize = 2216;
    static constexpr int kFlatTextUnits = 1024; // 2048 bytes, NUL included
    static constexpr int kFlatTextMaxLength = 1023;
    static constexpr int kAnchorPoints = 8;

    // An empty part of kind 0 with every field zero; used before reading.
    ScorePart() = default;
    // A new part of the kind, initialised from the kind catalogue and the
    // part settings: selected, front layer, rect (40, 40, 80, 80).
    static ScorePart create(int32_t kind);

    // Copying copies every field, the text included.

    uint32_t style = 0;
    Box rect;
    QString text;
    std::array<uint8_t, 16> reservedA{};
    std::array<uint8_t, 16> reservedB{};
    LogFont font;
    int32_t kind = 0;
    int32_t lineWidth = 0; // half units: the pen is lineWidth * 0.5 wide
    uint32_t lineColour = 0; // 0x00BBGGRR
    uint32_t textColour = 0; // 0x00BBGGRR; the picture key for a picture part
    int32_t reservedWord = 0;
    std::array<int32_t, kAnchorPoints> anchorKeys{};
    std::array<Box, kAnchorPoints> anchorRects{};
    int32_t anchorMode = 0;
    Box dragOffsets; // edges minus those of the dragged part, device units

    // The kind with only its significant low 16 bits.
    int32_t kindCode() const { return kind & 0xFFFF; }
    bool isPicture() const;
    int32_t pictureKey() const { return static_cast<int32_t>(textColour); }
    void setPictureKey(int32_t key) { textColour = static_cast<uint32_t>(key); }

    bool isSelected() const { return PartStyle::isSelected(style); }
    bool has(uint32_t bit) const { return (style & bit) != 0; }
    void setBit(uint32_t bit, bool on) { style = on ? (style | bit) : (style & ~bit); }
    void clearAnchors();

    // Sets rect, then fills in its zero edges from the size of the text in
    // the part's font: bottom, right, left, top in that order.
    void fitToText(const Box &r);

    // Fixed 2216-byte clipboard form. A text longer than 1023 characters is
    // cut (never splitting a surrogate pair); anchors are not carried.
    void writeFlat(uint8_t *out) const;
    QByteArray toFlat() const;
    // Reads exactly kFlatRecordSize bytes; the anchors of the result are zero.
    static ScorePart fromFlat(const uint8_t *in);

    // The part record of the score file. Reading clears the selection bits;
    // before 20101007 the record has no anchor mode and a part read into a
    // document takes the remembered default of its kind.
    void readRecord(ArchiveReader &archive, int32_t version);
    void writeRecord(ArchiveWriter &archive) const;

    // Fewest bytes a part record of the version can take (for sanity checks
    // of counts read from files).
    static qsizetype minimumRecordSize(int32_t version);
};

} // namespace melonta
