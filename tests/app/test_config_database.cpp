// The database wrapper and the settings database operations on small
// temporary databases.
#include "SettingsDatabaseFixture.h"

#include "app/ConfigDatabase.h"
#include "app/CppSQLite3.h"

#include <QFileInfo>
#include <chrono>
#include <cstring>
#include <thread>

using namespace melonta;
using melonta::testing::RecordingSink;
using melonta::testing::TempSettingsDatabase;

namespace {

const QString kSection = QStringLiteral("Melonta");

TEST(CppSQLite3Exception, messageNamesTheResultCode)
{
    struct Case {
        int code;
        const char *expected;
    };
    const Case cases[] = {
        {0, "SQLITE_OK[0]: detail"},         {1, "SQLITE_ERROR[1]: detail"},          {5, "SQLITE_BUSY[5]: detail"},
        {14, "SQLITE_CANTOPEN[14]: detail"}, {26, "SQLITE_NOTADB[26]: detail"},       {100, "SQLITE_ROW[100]: detail"},
        {101, "SQLITE_DONE[101]: detail"},   {1000, "CPPSQLITE_ERROR[1000]: detail"}, {50, "UNKNOWN_ERROR[50]: detail"},
        {-1, "UNKNOWN_ERROR[-1]: detail"},
    };
    for (const Case &c : cases) {
        const CppSQLite3Exception error(c.code, QStringLiteral("detail"));
        EXPECT_EQ(error.message().toStdString(), c.expected);
        EXPECT_STREQ(error.what(), c.expected);
        EXPECT_EQ(error.code(), c.code);
    }
}

TEST(CppSQLite3, wrapperErrorsCarryCode1000)
{
    TempSettingsDatabase temp;

    CppSQLite3DB closed;
    try {
        closed.runStatement(QStringLiteral("select 1"));
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception &e) {
        EXPECT_EQ(e.code(), 1000);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Database not open")));
    }

    CppSQLite3DB db;
    db.open(temp.path);
    CppSQLite3Query query = db.runQuery(QStringLiteral("select 7, null"));
    ASSERT_FALSE(query.atEnd());
    EXPECT_EQ(query.intColumn(0, -1), 7);
    EXPECT_EQ(query.intColumn(1, -1), -1); // NULL gives the default
    EXPECT_EQ(query.textColumn(1, QStringLiteral("none")), QStringLiteral("none"));
    try {
        query.intColumn(2);
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception &e) {
        EXPECT_EQ(e.code(), 1000);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Invalid field index requested")));
    }
    query.finalise();
    try {
        query.next();
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception &e) {
        EXPECT_EQ(e.code(), 1000);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Null Virtual Machine pointer")));
    }
}

TEST(CppSQLite3, libraryErrorsCarryTheLibraryCode)
{
    TempSettingsDatabase temp;
    CppSQLite3DB db;
    db.open(temp.path);
    try {
        db.runQuery(QStringLiteral("select * from tb_nothing"));
        FAIL() << "no exception";
    } catch (const CppSQLite3Exception &e) {
        EXPECT_EQ(e.code(), 1);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SQLITE_ERROR[1]: no such table")));
    }
}

TEST(CppSQLite3, openingAMissingFileFailsWithoutCreatingIt)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("melonta.db"));
    CppSQLite3DB db;
    EXPECT_THROW(db.open(path), CppSQLite3Exception);
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(ConfigDatabase, readIntGivesDefaultForAbsentEntryAndZeroForNull)
{
    TempSettingsDatabase temp;
    temp.run(QStringLiteral("insert into tb_config values('Melonta','Nothing','',NULL)"));
    temp.run(QStringLiteral("insert into tb_config values('Other','GridSize','',9)"));
    RecordingSink sink;
    ConfigDatabase db(temp.path);

    EXPECT_EQ(db.readInt(kSection, QStringLiteral("Absent"), 42), 42);
    EXPECT_EQ(db.readInt(kSection, QStringLiteral("Nothing"), 42), 0);
    // The section is part of the key.
    EXPECT_EQ(db.readInt(kSection, QStringLiteral("GridSize"), 5), 5);
    EXPECT_EQ(db.readInt(QStringLiteral("Other"), QStringLiteral("GridSize"), 5), 9);
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST(ConfigDatabase, writeIntReplacesTheEarlierValue)
{
    TempSettingsDatabase temp;
    RecordingSink sink;
    ConfigDatabase db(temp.path);

    EXPECT_TRUE(db.writeInt(kSection, QStringLiteral("GridSize"), 3));
    EXPECT_TRUE(db.writeInt(kSection, QStringLiteral("GridSize"), 8));
    EXPECT_EQ(db.readInt(kSection, QStringLiteral("GridSize"), 5), 8);
    EXPECT_EQ(temp.count(QStringLiteral("select count(*) from tb_config")), 1);
    EXPECT_EQ(temp.count(QStringLiteral("select count(*) from tb_config where strValue=''")), 1);
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST(ConfigDatabase, readBlobCopiesAtMostTheCapacity)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    const QByteArray stored("0123456789", 10);
    ASSERT_TRUE(db.writeBlob(kSection, QStringLiteral("\\test.bin"), stored.constData(), stored.size()));

    // Longer row than the buffer: the buffer is filled, nothing beyond it.
    char small[6];
    std::memset(small, '#', sizeof small);
    int64_t copied = -1;
    EXPECT_TRUE(db.readBlob(kSection, QStringLiteral("\\test.bin"), small, 4, &copied));
    EXPECT_EQ(copied, 4);
    EXPECT_EQ(QByteArray(small, 6), QByteArray("0123##"));

    // Shorter row: only the row's bytes are copied.
    char large[16];
    std::memset(large, '#', sizeof large);
    EXPECT_TRUE(db.readBlob(kSection, QStringLiteral("\\test.bin"), large, sizeof large, &copied));
    EXPECT_EQ(copied, 10);
    EXPECT_EQ(QByteArray(large, 16), QByteArray("0123456789######"));

    // No row: false and the buffer untouched.
    std::memset(large, '#', sizeof large);
    EXPECT_FALSE(db.readBlob(kSection, QStringLiteral("\\absent.bin"), large, sizeof large, &copied));
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(QByteArray(large, 16), QByteArray(16, '#'));

    // The section plays no part in finding a blob; a second write replaces.
    ASSERT_TRUE(db.writeBlob(QStringLiteral("Elsewhere"), QStringLiteral("\\test.bin"), "ab", 2));
    EXPECT_TRUE(db.readBlob(kSection, QStringLiteral("\\test.bin"), large, sizeof large, &copied));
    EXPECT_EQ(copied, 2);
    EXPECT_EQ(temp.count(QStringLiteral("select count(*) from tb_hexfile")), 1);
}

TEST(ConfigDatabase, textWithQuotesIsStoredAndReadBackIntact)
{
    TempSettingsDatabase temp;
    RecordingSink sink;
    ConfigDatabase db(temp.path);
    const QString tricky = QStringLiteral("It's");
    const QString injection = QStringLiteral("x','',1); drop table tb_config; --");

    EXPECT_TRUE(db.writeInt(tricky, injection, 11));
    EXPECT_TRUE(db.writeInt(kSection, tricky, 12));
    EXPECT_EQ(db.readInt(tricky, injection, 0), 11);
    EXPECT_EQ(db.readInt(kSection, tricky, 0), 12);
    EXPECT_EQ(db.readInt(kSection, QStringLiteral("It"), -1), -1);

    EXPECT_TRUE(db.writeBlob(kSection, QStringLiteral("\\o'clock.cfg"), "q", 1));
    char byte = 0;
    EXPECT_TRUE(db.readBlob(kSection, QStringLiteral("\\o'clock.cfg"), &byte, 1));
    EXPECT_EQ(byte, 'q');

    const QStringList fonts = {QStringLiteral("O'Brien Sans"), QStringLiteral("宋体"), injection};
    EXPECT_TRUE(db.writeFontList(fonts));
    QStringList read;
    EXPECT_TRUE(db.readFontList(read));
    EXPECT_EQ(read, fonts);

    EXPECT_EQ(temp.count(QStringLiteral("select count(*) from tb_config")), 2);
    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.join(u'\n').toStdString();
}

TEST(ConfigDatabase, fontListIsReplacedInItsOrder)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    ASSERT_TRUE(db.writeFontList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    ASSERT_TRUE(db.writeFontList({QStringLiteral("C"), QStringLiteral("A")}));
    QStringList read = {QStringLiteral("kept")};
    EXPECT_TRUE(db.readFontList(read));
    EXPECT_EQ(read, QStringList({QStringLiteral("kept"), QStringLiteral("C"), QStringLiteral("A")}));

    ASSERT_TRUE(db.writeFontList({}));
    read.clear();
    EXPECT_TRUE(db.readFontList(read));
    EXPECT_TRUE(read.isEmpty());
}

TEST(ConfigDatabase, failedFontListWriteKeepsTheStoredList)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    ASSERT_TRUE(db.writeFontList({QStringLiteral("A"), QStringLiteral("B")}));
    // A trigger that refuses one name makes the write fail halfway.
    temp.run(QStringLiteral("create trigger refuse before insert on tb_fontlist when new.strFontName='bad'"
                            " begin select raise(abort, 'refused'); end"));
    RecordingSink sink;
    EXPECT_FALSE(db.writeFontList({QStringLiteral("X"), QStringLiteral("bad"), QStringLiteral("Y")}));
    EXPECT_EQ(sink.messages, QStringList({ConfigDatabase::writeErrorMessage()}));
    QStringList read;
    EXPECT_TRUE(db.readFontList(read));
    EXPECT_EQ(read, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(ConfigDatabase, rowReadersFillTheirMaps)
{
    TempSettingsDatabase temp;
    temp.run(QStringLiteral("insert into tb_symbol values(1,12,'E001')"));
    temp.run(QStringLiteral("insert into tb_symbol values(11,2,'E002')"));
    temp.run(QStringLiteral("insert into tb_symbol values(3,4,'E034')"));
    temp.run(QStringLiteral("insert into tb_midi values('$E001','1/4 C4')"));
    temp.run(QStringLiteral("insert into tb_midi values('$31','1/8 D4')"));
    ConfigDatabase db(temp.path);

    QHash<QString, QString> symbols;
    EXPECT_TRUE(db.readSymbolRows(symbols));
    EXPECT_EQ(symbols.size(), 2);
    EXPECT_EQ(symbols.value(QStringLiteral("112")), QStringLiteral("E002")); // the later row wins
    EXPECT_EQ(symbols.value(QStringLiteral("34")), QStringLiteral("E034"));

    QHash<QString, QString> descriptors;
    EXPECT_TRUE(db.readMidiRows(descriptors));
    EXPECT_EQ(descriptors.size(), 2);
    EXPECT_EQ(descriptors.value(QStringLiteral("$31")), QStringLiteral("1/8 D4"));
}

TEST(ConfigDatabase, missingFileReportsEachFailedOperationOnceAndAnswersDefaults)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("melonta.db"));
    RecordingSink sink;
    ConfigDatabase db(path);
    const QString &readError = ConfigDatabase::readErrorMessage();
    const QString &writeError = ConfigDatabase::writeErrorMessage();

    EXPECT_EQ(db.readInt(kSection, QStringLiteral("GridSize"), 5), 5);
    EXPECT_EQ(sink.messages, QStringList({readError}));

    char buffer[4] = {'#', '#', '#', '#'};
    EXPECT_FALSE(db.readBlob(kSection, QStringLiteral("\\config.cfg"), buffer, 4));
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("####"));
    QHash<QString, QString> map;
    EXPECT_FALSE(db.readSymbolRows(map));
    EXPECT_FALSE(db.readMidiRows(map));
    QStringList fonts;
    EXPECT_FALSE(db.readFontList(fonts));
    EXPECT_TRUE(map.isEmpty());
    EXPECT_TRUE(fonts.isEmpty());
    EXPECT_EQ(sink.count(readError), 5);

    EXPECT_FALSE(db.writeInt(kSection, QStringLiteral("GridSize"), 3));
    EXPECT_FALSE(db.writeBlob(kSection, QStringLiteral("\\config.cfg"), buffer, 4));
    EXPECT_FALSE(db.writeFontList({QStringLiteral("A")}));
    EXPECT_EQ(sink.count(writeError), 3);
    EXPECT_EQ(sink.messages.size(), 8);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(ConfigDatabase, operationsWaitForALockHeldByAnotherConnection)
{
    TempSettingsDatabase temp;
    CppSQLite3DB other;
    other.open(temp.path);
    other.runStatement(QStringLiteral("begin exclusive"));
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.runStatement(QStringLiteral("commit"));
    });
    RecordingSink sink;
    ConfigDatabase db(temp.path);
    const bool written = db.writeInt(kSection, QStringLiteral("GridSize"), 6);
    release.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(db.readInt(kSection, QStringLiteral("GridSize"), 5), 6);
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST(ConfigDatabase, missingTableIsAReadError)
{
    TempSettingsDatabase temp;
    temp.run(QStringLiteral("drop table tb_symbol"));
    temp.run(QStringLiteral("drop table tb_config"));
    RecordingSink sink;
    ConfigDatabase db(temp.path);
    QHash<QString, QString> map;
    EXPECT_FALSE(db.readSymbolRows(map));
    EXPECT_EQ(db.readInt(kSection, QStringLiteral("ShowCR"), 1), 1);
    EXPECT_FALSE(db.writeInt(kSection, QStringLiteral("ShowCR"), 0));
    EXPECT_EQ(sink.messages, QStringList({ConfigDatabase::readErrorMessage(), ConfigDatabase::readErrorMessage(),
                                          ConfigDatabase::writeErrorMessage()}));
}

TEST(ConfigDatabase, corruptFileIsAReadError)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("melonta.db"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    RecordingSink sink;
    ConfigDatabase db(path);
    EXPECT_EQ(db.readInt(kSection, QStringLiteral("ShowCR"), 1), 1);
    EXPECT_EQ(sink.messages, QStringList({ConfigDatabase::readErrorMessage()}));
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray(4096, 'x')); // left as it was
}

} // namespace
