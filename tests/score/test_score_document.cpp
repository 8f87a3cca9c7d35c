// The score document: defaults of a new score, the record written in the
// current layout, files of every older layout read correctly, and files
// that cannot be used refused with one message and no change to the
// document. Saving never destroys the previous file.
#include "FakeTextServices.h"
#include "ScoreTestHelpers.h"
#include "TestFiles.h"

#include "document/ByteOrder.h"
#include "score/Lzari.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace melonta;
using namespace melonta::testing;

namespace {

constexpr auto kNewerMessage = "此文档由更高版本的软件创建,请将软件升级后再执行操作~!";

class ScoreDocument : public ::testing::Test {
protected:
    FakeTextServices services;
    QTemporaryDir dir;

    QString file(const QString &name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(ScoreDocument, newDocumentHasTheDefaultPageModel)
{
    services.settings.preset = 2;
    services.settings.value = 7;
    CMelontaDoc doc;
    EXPECT_EQ(doc.pageWidth(), 840);
    EXPECT_EQ(doc.pageHeight(), 1188);
    EXPECT_EQ(doc.margins(), (Box{40, 50, 40, 50}));
    EXPECT_EQ(doc.paperSize(), 9);
    EXPECT_EQ(doc.orientation(), 1);
    EXPECT_EQ(doc.paperSource(), 7);
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.text().textRectangle(), (Box{60, 70, 820, 1158}));
    EXPECT_EQ(doc.text().margins(), (Box{40, 50, 40, 50}));
    EXPECT_EQ(doc.text().defaultLineSpacingPreset(), 2);
    EXPECT_EQ(doc.text().defaultLineSpacingValue(), 7);
    EXPECT_EQ(doc.text().cellCount(), 1);
    EXPECT_EQ(doc.parts().count(), 0);
    EXPECT_FALSE(doc.isModified());
    for (const auto &entry : doc.reservedEntries())
        EXPECT_TRUE(entry == CMelontaDoc::ReservedEntry{});
}

TEST_F(ScoreDocument, pageGeometryDerivesTheTextRectangle)
{
    CMelontaDoc doc;
    doc.setPageGeometry(1188, 840, Box{10, 20, 30, 40});
    EXPECT_EQ(doc.text().textRectangle(), (Box{30, 40, 1178, 820}));
    EXPECT_EQ(doc.text().margins(), (Box{10, 20, 30, 40}));
}

TEST_F(ScoreDocument, writesTheCurrentLayoutInOrder)
{
    CMelontaDoc doc;
    doc.setPrinterSettings(11, 2, 4);
    const QByteArray record = doc.recordBytes(ArchiveOwner::Document);
    ArchiveReader r(record, ArchiveOwner::Document);
    EXPECT_EQ(r.readInt32(), 20160601);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.readInt32(), 0);
        EXPECT_EQ(r.readInt16(), 0);
        EXPECT_EQ(r.readUInt8(), 0);
        EXPECT_EQ(r.readString(), QString());
    }
    EXPECT_EQ(r.readInt16(), 11); // size
    EXPECT_EQ(r.readInt16(), 2); // orientation
    EXPECT_EQ(r.readInt16(), 4); // source
    for (int32_t expected : {840, 1188, 40, 50, 40, 50})
        EXPECT_EQ(r.readInt32(), expected);
    EXPECT_EQ(r.readUInt32(), 1u); // the text's cell count comes next
}

TEST_F(ScoreDocument, savedDocumentOpensFieldForField)
{
    CMelontaDoc original;
    fillDocument(original);
    ASSERT_TRUE(original.saveDocument(file("a.mlo")));
    EXPECT_FALSE(original.isModified());

    CMelontaDoc reopened;
    const FileResult r = reopened.openDocument(file("a.mlo"));
    ASSERT_TRUE(r) << r.message.toStdString();
    expectSameDocument(original, reopened, {.keysRenumbered = true});
    EXPECT_EQ(reopened.fileVersion(), 20160601);
    EXPECT_EQ(reopened.path(), file("a.mlo"));

    // Only the picture a part uses is kept, under its key.
    ASSERT_EQ(reopened.pictures().entries().size(), 1u);
    const int32_t key = original.parts().at(6).pictureKey();
    ASSERT_NE(original.pictures().bytes(key), nullptr);
    ASSERT_NE(reopened.pictures().bytes(key), nullptr);
    EXPECT_EQ(*reopened.pictures().bytes(key), *original.pictures().bytes(key));

    // Saving the opened document again gives the same file.
    ASSERT_TRUE(reopened.saveDocument(file("b.mlo")));
    CMelontaDoc third;
    ASSERT_TRUE(third.openDocument(file("b.mlo")));
    EXPECT_EQ(third.recordBytes(ArchiveOwner::Document), reopened.recordBytes(ArchiveOwner::Document));
}

TEST_F(ScoreDocument, reservedEntriesSurviveOpenAndSave)
{
    OldDocument old;
    old.reserved[0] = {7, -3, 200, QStringLiteral("保留")};
    old.reserved[7] = {-1, 32767, 1, QStringLiteral("x")};
    old.cells.push_back(OldCell{});
    CMelontaDoc doc;
    ASSERT_TRUE(doc.loadRecord(writeOldRecord(old)));
    ASSERT_TRUE(doc.saveDocument(file("r.mlo")));
    CMelontaDoc again;
    ASSERT_TRUE(again.openDocument(file("r.mlo")));
    EXPECT_TRUE(again.reservedEntries()[0] == old.reserved[0]);
    EXPECT_TRUE(again.reservedEntries()[7] == old.reserved[7]);
}

// One row per layout boundary: what the reader must make of each field.
struct VersionCase {
    int32_t version;
    bool cellSpacingStored; // else cells take the text's default spacing
    bool anchorModeStored; // else parts take the remembered default (6)
    bool hasLegacyValues;
    bool hasPictures;
    uint32_t codeWord10ReadAs;
};

class ScoreDocumentVersions : public ScoreDocument, public ::testing::WithParamInterface<VersionCase> { };

TEST_P(ScoreDocumentVersions, readsTheLayoutOfItsVersion)
{
    const VersionCase c = GetParam();
    OldDocument old;
    old.version = c.version;
    if (c.version < 20090501)
        old.pageWidth = c.version; // unstamped files begin with the width
    old.paperSize = 8;
    old.pageHeight = 1190;
    old.margins = {41, 51, 42, 52};
    old.text.textRect = {61, 71, 819, 1157};
    old.text.reserved = 99;
    OldCell plain;
    plain.legacy.fill(1234);
    OldCell distributedEnd = plain;
    distributedEnd.codeWord = 10;
    distributedEnd.text = QString();
    OldCell end = plain;
    end.codeWord = 13;
    end.text = QString();
    old.cells = {plain, distributedEnd, plain, end};
    if (c.version >= 20130101)
        old.cells[2].fontMark = 0; // reuses the font read last
    old.cells[0].font.height = -44;
    old.cells[1].font.height = -50;
    old.parts = {OldPart{}, OldPart{}};
    old.parts[1].kind = 959;
    old.parts[1].textColour = 3; // picture key
    old.pictures = {{3, QByteArray("picture three")}};

    CMelontaDoc doc;
    const FileResult r = doc.loadRecord(writeOldRecord(old));
    ASSERT_TRUE(r) << r.message.toStdString();

    EXPECT_EQ(doc.fileVersion(), c.version);
    EXPECT_EQ(doc.pageWidth(), old.pageWidth);
    EXPECT_EQ(doc.pageHeight(), 1190);
    EXPECT_EQ(doc.margins(), old.margins);
    EXPECT_EQ(doc.paperSize(), c.version >= 20090501 ? 8 : 9);
    // The text keeps its own rectangle; it is not derived from the page.
    EXPECT_EQ(doc.text().textRectangle(), old.text.textRect);
    EXPECT_EQ(doc.text().reserved(), 99);

    ASSERT_EQ(doc.text().cellCount(), 4);
    EXPECT_EQ(doc.text().cell(1).codeWord, c.codeWord10ReadAs);
    EXPECT_EQ(doc.text().cell(2).font.height, c.version >= 20130101 ? -50 : -32);
    for (int i = 0; i < 4; ++i) {
        const ScoreCell &cell = doc.text().cell(i);
        EXPECT_EQ(cell.key, i + 1);
        EXPECT_EQ(cell.balance, 64);
        if (c.cellSpacingStored) {
            EXPECT_EQ(cell.lineSpacingPreset, 1);
            EXPECT_EQ(cell.lineSpacingValue, 9);
        } else {
            EXPECT_EQ(cell.lineSpacingPreset, doc.text().defaultLineSpacingPreset());
            EXPECT_EQ(cell.lineSpacingValue, doc.text().defaultLineSpacingValue());
        }
        EXPECT_EQ(cell.tempo, c.version >= 20111001 ? 96 : 120);
        EXPECT_EQ(cell.legacyValues[50], c.hasLegacyValues ? 1234 : 0);
    }
    ASSERT_EQ(doc.parts().count(), 2);
    EXPECT_EQ(doc.parts().at(0).anchorMode, c.anchorModeStored ? 2 : 6);
    EXPECT_EQ(doc.parts().at(0).text, QStringLiteral("文字"));
    EXPECT_EQ(doc.parts().at(0).style, 0x4000u | 0x400u);
    EXPECT_EQ(doc.parts().at(1).reservedWord, 5);
    EXPECT_EQ(doc.pictures().entries().size(), c.hasPictures ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EveryLayout, ScoreDocumentVersions,
    ::testing::Values(
        //            version    spacing anchor legacy pictures 10->
        VersionCase{840, false, false, false, false, 11}, // no stamp
        VersionCase{20090501, false, false, false, false, 11}, VersionCase{20101001, true, false, false, false, 11},
        VersionCase{20101006, true, false, false, false, 11}, VersionCase{20101007, true, true, false, false, 11},
        VersionCase{20111001, true, true, true, false, 11}, VersionCase{20120600, true, true, true, false, 11},
        VersionCase{20120601, true, true, true, true, 11}, VersionCase{20120801, true, true, true, true, 11},
        VersionCase{20130101, true, true, false, true, 11}, VersionCase{20160601, true, true, false, true, 10}),
    [](const auto &info) { return "v" + std::to_string(info.param.version); });

TEST_F(ScoreDocument, newerVersionIsRefusedWithItsMessage)
{
    OldDocument old;
    old.version = 20160602;
    ASSERT_TRUE(writeFile(file("new.mlo"), Lzari::pack(writeOldRecord(old))));
    CMelontaDoc doc;
    const FileResult r = doc.openDocument(file("new.mlo"));
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, QString::fromUtf8(kNewerMessage));
}

TEST_F(ScoreDocument, zeroLengthFileOpensAsDefaultDocument)
{
    ASSERT_TRUE(writeFile(file("empty.mlo"), QByteArray(4, '\0')));
    CMelontaDoc reference;
    CMelontaDoc doc;
    fillDocument(doc);
    doc.setModified(true);
    const FileResult r = doc.openDocument(file("empty.mlo"));
    ASSERT_TRUE(r) << r.message.toStdString();
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(doc.text().cellCount(), 1);
    EXPECT_EQ(doc.parts().count(), 0);
    // Nothing was read, so nothing is renumbered: the line end keeps the
    // key of a new text's first cell.
    expectSameDocument(reference, doc);
    EXPECT_EQ(doc.text().cell(0).key, 0);
    EXPECT_EQ(doc.text().nextKey(), 1);
    EXPECT_EQ(doc.fileVersion(), 20160601);
    EXPECT_TRUE(doc.pictures().entries().empty());
}

TEST_F(ScoreDocument, unstampedFileKeepsTheNewDocumentsLineSpacingDefaults)
{
    // RowCellType and RowCellNum as the settings give them.
    services.settings.preset = 4;
    services.settings.value = 5;
    OldDocument old;
    old.version = 840; // no stamp: the record begins with the page width
    old.pageWidth = 840;
    old.cells = {OldCell{}, OldCell{}};
    old.cells.back().codeWord = 13;
    old.cells.back().text = QString();
    CMelontaDoc doc;
    const FileResult r = doc.loadRecord(writeOldRecord(old));
    ASSERT_TRUE(r) << r.message.toStdString();
    EXPECT_EQ(doc.text().defaultLineSpacingPreset(), 4);
    EXPECT_EQ(doc.text().defaultLineSpacingValue(), 5);
    ASSERT_EQ(doc.text().cellCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(doc.text().cell(i).lineSpacingPreset, 4) << i;
        EXPECT_EQ(doc.text().cell(i).lineSpacingValue, 5) << i;
    }
}

TEST_F(ScoreDocument, unusableFilesLeaveTheDocumentAsItWas)
{
    CMelontaDoc source;
    fillDocument(source);
    const QByteArray record = source.recordBytes(ArchiveOwner::Document);
    const QByteArray packed = Lzari::pack(record);

    // A record whose text is whole but whose part list is cut short: the
    // text must not be taken over on its own.
    OldDocument halfGood;
    halfGood.cells = {OldCell{}, OldCell{}};
    halfGood.parts = {OldPart{}};
    QByteArray cutInParts = writeOldRecord(halfGood);
    cutInParts.chop(30);
    OldDocument newer;
    newer.version = 20991231;

    struct Case {
        const char *name;
        QByteArray contents;
        const char *messageHas;
    };
    const Case cases[] = {
        {"three bytes", QByteArray(3, '\0'), "不是有效的简谱文件"},
        {"stream cut short", packed.left(packed.size() / 2), "截断"},
        {"stream longer than stated", packed + QByteArray(16, '\x55'), "长度不符"},
        {"record cut short", Lzari::pack(record.left(record.size() - 40)), "文档记录"},
        {"part list cut short", Lzari::pack(cutInParts), "文档记录"},
        {"newer version", Lzari::pack(writeOldRecord(newer)), "更高版本"},
        {"record of three bytes", Lzari::pack(QByteArray(3, '\x01')), "文档记录"},
        {"garbage", QByteArray(5000, '\xA7'), "不是有效的简谱文件"},
    };

    CMelontaDoc doc;
    fillDocument(doc);
    doc.setModified(true);
    const QByteArray before = doc.recordBytes(ArchiveOwner::NoDocument);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(file("bad.mlo"), c.contents));
        const FileResult r = doc.openDocument(file("bad.mlo"));
        EXPECT_FALSE(r);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.messageHas))) << r.message.toStdString();
        EXPECT_FALSE(r.message.contains(QLatin1Char('\n')));
        EXPECT_EQ(doc.recordBytes(ArchiveOwner::NoDocument), before);
        EXPECT_TRUE(doc.isModified());
        EXPECT_TRUE(doc.path().isEmpty());
    }

    const FileResult missing = doc.openDocument(file("does-not-exist.mlo"));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.message.contains(QStringLiteral("无法读取")));
}

TEST_F(ScoreDocument, openingForgetsTheFacesReportedForTheLastFile)
{
    services.fonts.missing = {QStringLiteral("Gone Face")};
    OldDocument old;
    OldCell cell;
    cell.font = textFont(QStringLiteral("Gone Face"), -30, 400, 0);
    old.cells = {cell, cell};
    ASSERT_TRUE(writeFile(file("f.mlo"), Lzari::pack(writeOldRecord(old))));
    CMelontaDoc doc;
    ASSERT_TRUE(doc.openDocument(file("f.mlo")));
    ASSERT_TRUE(doc.openDocument(file("f.mlo")));
    EXPECT_EQ(services.fonts.forgetCount, 2);
    EXPECT_EQ(services.fonts.reported, QStringList{QStringLiteral("Gone Face")});
    EXPECT_EQ(doc.text().cell(0).font.faceName(), QStringLiteral("宋体"));
}

TEST_F(ScoreDocument, failedSaveKeepsThePreviousFile)
{
    CMelontaDoc small;
    ASSERT_TRUE(small.saveDocument(file("keep.mlo")));
    const QByteArray previous = readFile(file("keep.mlo"));

    CMelontaDoc big;
    fillDocument(big);
    for (int i = 0; i < 2000; ++i)
        big.text().insertCode(0x4E00 + static_cast<uint32_t>(i), nullptr, static_cast<uint32_t>(i));
    big.setModified(true);

    // Writes beyond a few bytes fail (this works for root too).
    struct rlimit saved { };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(previous.size() + 16);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const FileResult r = big.saveDocument(file("keep.mlo"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(r);
    EXPECT_TRUE(r.message.contains(QStringLiteral("保存文档失败"))) << r.message.toStdString();
    EXPECT_EQ(readFile(file("keep.mlo")), previous);
    EXPECT_TRUE(big.isModified());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.mlo")});
}

TEST_F(ScoreDocument, saveIntoAReadOnlyFolderFailsAndKeepsTheFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    CMelontaDoc doc;
    ASSERT_TRUE(doc.saveDocument(file("ro.mlo")));
    const QByteArray previous = readFile(file("ro.mlo"));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    fillDocument(doc);
    const FileResult r = doc.saveDocument(file("ro.mlo"));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(r);
    EXPECT_EQ(readFile(file("ro.mlo")), previous);
}

TEST_F(ScoreDocument, wordCountCountsCellsWithoutLineEndsAndSpacesPartsAndPages)
{
    CMelontaDoc doc;
    const QString empty = QStringLiteral("----------统计结果----------\r\n\r\n"
                                         "字符数(所有)：\t\t1\t\t\r\n"
                                         "字符数(不计回车空格)：\t0\t\t\r\n"
                                         "部件数(所有)：\t\t0\r\n"
                                         "简谱页数：\t\t1");
    EXPECT_EQ(doc.wordCountReport(), empty);

    // Two glyphs, a space, a line end and a distributed line end (which
    // counts as a character), and one part.
    for (uint32_t code : {0x4E01u, 32u, 0x4E02u, 13u, 10u})
        doc.text().insertCode(code, nullptr, 0);
    doc.parts().add(ScorePart::create(958));
    const QString report = doc.wordCountReport();
    EXPECT_TRUE(report.contains(QStringLiteral("字符数(所有)：\t\t6\t\t\r\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("字符数(不计回车空格)：\t3\t\t\r\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("部件数(所有)：\t\t1\r\n")));
}
