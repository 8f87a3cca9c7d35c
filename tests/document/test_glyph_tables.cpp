// Note descriptors, palette symbols and attached codes of the glyph tables.
#include "document/GlyphTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

TEST(GlyphTables, descriptorKeyIsDollarAndUpperCaseHex)
{
    EXPECT_EQ(GlyphTables::descriptorKey(0x31), QStringLiteral("$31"));
    EXPECT_EQ(GlyphTables::descriptorKey(0xE001), QStringLiteral("$E001"));
    EXPECT_EQ(GlyphTables::descriptorKey(0x8B01), QStringLiteral("$8B01"));
    EXPECT_EQ(GlyphTables::descriptorKey(0x0A), QStringLiteral("$A"));
    EXPECT_EQ(GlyphTables::descriptorKey(0), QStringLiteral("$0"));
}

TEST(GlyphTables, noteDescriptorLooksUpTheKey)
{
    GlyphTables tables;
    tables.addDescriptorRow(QStringLiteral("$8B01"), QStringLiteral("1/4 C4"));
    tables.addDescriptorRow(QStringLiteral("$31"), QStringLiteral("1/8 D4"));
    EXPECT_EQ(tables.noteDescriptor(0x8B01), QStringLiteral("1/4 C4"));
    EXPECT_EQ(tables.noteDescriptor(0x31), QStringLiteral("1/8 D4"));
    EXPECT_TRUE(tables.noteDescriptor(0x32).isEmpty());
}

TEST(GlyphTables, symbolKeysCanCollideAndTheLaterRowWins)
{
    GlyphTables tables;
    tables.addSymbolRow(1, 12, QStringLiteral("E001"));
    tables.addSymbolRow(11, 2, QStringLiteral("E002"));
    EXPECT_EQ(GlyphTables::symbolKey(1, 12), QStringLiteral("112"));
    EXPECT_EQ(GlyphTables::symbolKey(11, 2), QStringLiteral("112"));
    EXPECT_EQ(tables.symbolMap().size(), 1);
    // Category and index are counted from 0 by the lookup.
    EXPECT_EQ(tables.symbolCode(0, 11), 0xE002u);
    EXPECT_EQ(tables.symbolCode(10, 1), 0xE002u);
}

TEST(GlyphTables, symbolCodeReadsHexOrGivesZero)
{
    GlyphTables tables;
    tables.addSymbolRow(1, 1, QStringLiteral("3bf"));
    tables.addSymbolRow(1, 2, QStringLiteral("zz"));
    tables.addSymbolRow(1, 3, QStringLiteral(" 0x8F80"));
    EXPECT_EQ(tables.symbolCode(0, 0), 0x3BFu);
    EXPECT_EQ(tables.symbolCode(0, 1), 0u);
    EXPECT_EQ(tables.symbolCode(0, 2), 0x8F80u);
    EXPECT_EQ(tables.symbolCode(5, 5), 0u);
}

TEST(AttachedCodes, parsingFollowsTheConversionRules)
{
    struct Case {
        const char *content;
        QList<uint32_t> codes;
    };
    const Case cases[] = {
        {"E001, e002,0xE003,,zz", {0xE001, 0xE002, 0xE003, 0, 0}},
        {"", {0}},
        {"E001,", {0xE001}},
        {"E001,E002", {0xE001, 0xE002}},
        {"\t\n 0X1f", {0x1F}},
        {"12g4,0x", {0x12, 0}},
        {"0xg", {0}},
        {",", {0}},
        {"E001,\n", {0xE001, 0}}, // a last piece of white space is not empty
        {"123456789", {0xFFFFFFFFu}},
        {"\xEF\xBB\xBF"
         "E005",
         {0xE005}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseAttachedCodes(QString::fromUtf8(c.content)), c.codes) << c.content;
}

TEST(AttachedCodes, missingFileGivesTheSetOfZero)
{
    QTemporaryDir dir;
    EXPECT_EQ(readAttachedCodesFile(QDir(dir.path()).filePath(QStringLiteral("unicode.ini"))), QList<uint32_t>({0}));

    const QString path = QDir(dir.path()).filePath(QStringLiteral("unicode.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("E101,E102");
    file.close();
    EXPECT_EQ(readAttachedCodesFile(path), QList<uint32_t>({0xE101, 0xE102}));
}

TEST(AttachedCodes, isAttachedAsksTheSet)
{
    GlyphTables tables;
    EXPECT_FALSE(tables.isAttached(0xE001));
    tables.setAttachedCodes(parseAttachedCodes(QStringLiteral("E001,E002")));
    EXPECT_TRUE(tables.isAttached(0xE001));
    EXPECT_TRUE(tables.isAttached(0xE002));
    EXPECT_FALSE(tables.isAttached(0xE003));
    EXPECT_FALSE(tables.isAttached(0));
    tables.setAttachedCodes(parseAttachedCodes(QString()));
    EXPECT_TRUE(tables.isAttached(0));
    EXPECT_FALSE(tables.isAttached(0xE001));
}

} // namespace
