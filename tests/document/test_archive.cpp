#include "document/Archive.h"

#include <gtest/gtest.h>

using namespace melonta;

TEST(Archive, stringLengthFormsRoundTrip)
{
    for (int length : {0, 1, 254, 255, 0xFFFD, 0xFFFE, 0x10005}) {
        ArchiveWriter writer(ArchiveOwner::Document);
        const QString s(length, QChar(u'音'));
        writer.writeString(s);
        const qsizetype header = length < 0xFF ? 4 : length < 0xFFFE ? 6 : 10;
        EXPECT_EQ(writer.data().size(), header + 2 * length) << length;
        ArchiveReader reader(writer.data(), ArchiveOwner::Document);
        EXPECT_EQ(reader.readString(), s) << length;
        EXPECT_TRUE(reader.atEnd());
    }
}

TEST(Archive, unmarkedStringIsGbk)
{
    // "简谱" in GBK, preceded by its one-byte length.
    const QByteArray bytes("\x04\xBC\xF2\xC6\xD7", 5);
    ArchiveReader reader(bytes, ArchiveOwner::Document);
    EXPECT_EQ(reader.readString(), QStringLiteral("简谱"));
}

TEST(Archive, truncatedInputThrowsInsteadOfReadingPastTheEnd)
{
    const QByteArray cases[] = {
        QByteArray("\x01\x02\x03", 3), // int32 with 3 bytes
        QByteArray("\xFF\xFE\xFF\x05\x41\x00", 6), // string claims 5 units, has 1
        QByteArray("\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 10), // 2 GiB claim
    };
    for (const QByteArray &data : cases) {
        ArchiveReader reader(data, ArchiveOwner::Document);
        EXPECT_THROW(
            {
                reader.readInt32();
                reader.readString();
            },
            ArchiveError);
    }
}

TEST(Archive, logFontIs92BytesAndRoundTrips)
{
    LogFont font = LogFont::notationDefault();
    font.italic = 1;
    font.setFaceName(QStringLiteral("一个非常长的字体名称一个非常长的字体名称一个非常长的字体名称ABC"));
    EXPECT_EQ(font.faceName().size(), 31);
    ArchiveWriter writer(ArchiveOwner::NoDocument);
    writer.writeLogFont(font);
    ASSERT_EQ(writer.data().size(), 92);
    ArchiveReader reader(writer.data(), ArchiveOwner::NoDocument);
    EXPECT_EQ(reader.readLogFont(), font);
}

TEST(LogFont, notationFaceRule)
{
    EXPECT_TRUE(isNotationFace(QStringLiteral("Melonta")));
    EXPECT_TRUE(isNotationFace(QStringLiteral("Melonta2")));
    EXPECT_TRUE(isNotationFace(QStringLiteral("Mxyo")));
    EXPECT_FALSE(isNotationFace(QStringLiteral("Mel")));
    EXPECT_FALSE(isNotationFace(QStringLiteral("宋体")));
}
