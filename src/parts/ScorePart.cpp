#include "parts/ScorePart.h"

#include "document/Archive.h"
#include "document/ByteOrder.h"
#include "document/TextServices.h"
#include "parts/PartKinds.h"
#include "parts/PartSettings.h"

#include <cstring>

namespace melonta {

namespace {

// Offsets of the fields of the flat record.
constexpr int kFlatStyle = 0;
constexpr int kFlatRect = 4;
constexpr int kFlatText = 20;
constexpr int kFlatReservedA = 2068;
constexpr int kFlatReservedB = 2084;
constexpr int kFlatFont = 2100;
constexpr int kFlatKind = 2192;
constexpr int kFlatLineWidth = 2196;
constexpr int kFlatLineColour = 2200;
constexpr int kFlatTextColour = 2204;
constexpr int kFlatReservedWord = 2208;
constexpr int kFlatAnchorMode = 2212;
static_assert(kFlatAnchorMode + 4 == ScorePart::kFlatRecordSize);
static_assert(kFlatText + 2 * ScorePart::kFlatTextUnits == kFlatReservedA);

} // namespace

ScorePart ScorePart::create(int32_t kind)
{
    const PartKindInfo info = partKindInfo(kind);
    const PartSettings &settings = PartSettings::current();
    ScorePart part;
    part.kind = kind;
    part.rect = {40, 40, 80, 80};
    part.style = PartStyle::SelectedBits | PartStyle::FrontLayer | info.capabilityBits;
    part.text = info.initialText;
    part.lineWidth = info.lineWidth;
    part.font = info.usesNoteFont ? settings.defaultPartNoteFont() : settings.defaultPartTextFont();
    part.anchorMode = settings.defaultAnchorMode(kind);
    return part;
}

bool ScorePart::isPicture() const { return kindCode() == 959; }

void ScorePart::clearAnchors()
{
    anchorKeys.fill(0);
    anchorRects.fill(Box{});
}

void ScorePart::fitToText(const Box &r)
{
    rect = r;
    const QSize size = TextServices::measurer().measure(font, text);
    if (rect.bottom == 0)
        rect.bottom = rect.top + size.height();
    if (rect.right == 0)
        rect.right = rect.left + size.width();
    if (rect.left == 0)
        rect.left = rect.right - size.width();
    if (rect.top == 0)
        rect.top = rect.bottom - size.height();
}

void ScorePart::writeFlat(uint8_t *out) const
{
    std::memset(out, 0, kFlatRecordSize);
    putLE<uint32_t>(out + kFlatStyle, style);
    putLE<int32_t>(out + kFlatRect + 0, rect.left);
    putLE<int32_t>(out + kFlatRect + 4, rect.top);
    putLE<int32_t>(out + kFlatRect + 8, rect.right);
    putLE<int32_t>(out + kFlatRect + 12, rect.bottom);

    qsizetype length = std::min<qsizetype>(text.size(), kFlatTextMaxLength);
    // A cut must not leave half of a surrogate pair behind.
    if (length < text.size() && length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    for (qsizetype i = 0; i < length; ++i)
        putLE<uint16_t>(out + kFlatText + 2 * i, text.at(i).unicode());
    // The rest of the text field stays zero, so the text is NUL-terminated.

    std::memcpy(out + kFlatReservedA, reservedA.data(), reservedA.size());
    std::memcpy(out + kFlatReservedB, reservedB.data(), reservedB.size());
    font.writeTo(out + kFlatFont);
    putLE<int32_t>(out + kFlatKind, kind);
    putLE<int32_t>(out + kFlatLineWidth, lineWidth);
    putLE<uint32_t>(out + kFlatLineColour, lineColour);
    putLE<uint32_t>(out + kFlatTextColour, textColour);
    putLE<int32_t>(out + kFlatReservedWord, reservedWord);
    putLE<int32_t>(out + kFlatAnchorMode, anchorMode);
}

QByteArray ScorePart::toFlat() const
{
    QByteArray out(kFlatRecordSize, '\0');
    writeFlat(reinterpret_cast<uint8_t *>(out.data()));
    return out;
}

ScorePart ScorePart::fromFlat(const uint8_t *in)
{
    ScorePart part;
    part.style = getLE<uint32_t>(in + kFlatStyle);
    part.rect.left = getLE<int32_t>(in + kFlatRect + 0);
    part.rect.top = getLE<int32_t>(in + kFlatRect + 4);
    part.rect.right = getLE<int32_t>(in + kFlatRect + 8);
    part.rect.bottom = getLE<int32_t>(in + kFlatRect + 12);
    // The text ends at its NUL, or at the end of its field when a foreign
    // record has none.
    int length = 0;
    while (length < kFlatTextUnits && getLE<uint16_t>(in + kFlatText + 2 * length) != 0)
        ++length;
    part.text.resize(length);
    for (int i = 0; i < length; ++i)
        part.text[i] = QChar(getLE<uint16_t>(in + kFlatText + 2 * i));
    std::memcpy(part.reservedA.data(), in + kFlatReservedA, part.reservedA.size());
    std::memcpy(part.reservedB.data(), in + kFlatReservedB, part.reservedB.size());
    part.font = LogFont::readFrom(in + kFlatFont);
    part.kind = getLE<int32_t>(in + kFlatKind);
    part.lineWidth = getLE<int32_t>(in + kFlatLineWidth);
    part.lineColour = getLE<uint32_t>(in + kFlatLineColour);
    part.textColour = getLE<uint32_t>(in + kFlatTextColour);
    part.reservedWord = getLE<int32_t>(in + kFlatReservedWord);
    part.anchorMode = getLE<int32_t>(in + kFlatAnchorMode);
    return part;
}

void ScorePart::readRecord(ArchiveReader &archive, int32_t version)
{
    rect = archive.readBox();
    style = archive.readUInt32() & ~PartStyle::SelectedBits;
    lineColour = archive.readUInt32();
    textColour = archive.readUInt32();
    archive.readBytes(reservedA.data(), static_cast<qsizetype>(reservedA.size()));
    kind = archive.readInt32();
    font = archive.readLogFont();
    archive.readBytes(reservedB.data(), static_cast<qsizetype>(reservedB.size()));
    text = archive.readString();
    lineWidth = archive.readInt32();
    reservedWord = archive.readInt32();
    if (version >= PartRecordVersion::AnchorMode)
        anchorMode = archive.readInt32();
    else if (archive.belongsToDocument())
        anchorMode = PartSettings::current().defaultAnchorMode(kind);
}

void ScorePart::writeRecord(ArchiveWriter &archive) const
{
    archive.writeBox(rect);
    archive.writeUInt32(style);
    archive.writeUInt32(lineColour);
    archive.writeUInt32(textColour);
    archive.writeBytes(reservedA.data(), static_cast<qsizetype>(reservedA.size()));
    archive.writeInt32(kind);
    archive.writeLogFont(font);
    archive.writeBytes(reservedB.data(), static_cast<qsizetype>(reservedB.size()));
    archive.writeString(text);
    archive.writeInt32(lineWidth);
    archive.writeInt32(reservedWord);
    archive.writeInt32(anchorMode);
}

qsizetype ScorePart::minimumRecordSize(int32_t version)
{
    // Fixed fields, a string of at least its one length byte, and the
    // anchor mode where the version has it.
    const qsizetype fixed = 16 + 4 + 4 + 4 + 16 + 4 + LogFont::kRecordSize + 16 + 1 + 4 + 4;
    return fixed + (version >= PartRecordVersion::AnchorMode ? 4 : 0);
}

} // namespace melonta
