// The shipped melonta.db: tables and their replace-on-insert keys, the note
// descriptors, the palette, the font list and the stored blobs.

#include "NotationData.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace notationdata;

namespace {

int32_t int32At(const QByteArray &bytes, int offset)
{
    const auto *p = reinterpret_cast<const uint8_t *>(bytes.constData() + offset);
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

struct FontRecord {
    int32_t height = 0;
    int32_t weight = 0;
    QString face;
};

FontRecord fontRecordAt(const QByteArray &bytes, int offset)
{
    FontRecord r;
    r.height = int32At(bytes, offset);
    r.weight = int32At(bytes, offset + 16);
    const auto *face = reinterpret_cast<const char16_t *>(bytes.constData() + offset + 28);
    int n = 0;
    while (n < 32 && face[n])
        ++n;
    r.face = QString::fromUtf16(face, n);
    return r;
}

bool allZeroFrom(const QByteArray &bytes, int offset)
{
    for (int i = offset; i < bytes.size(); ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Runs statements on a scratch copy of the database.
class ScratchCopy {
public:
    ScratchCopy()
    {
        m_path = m_dir.filePath(QStringLiteral("copy.db"));
        QFile::copy(dataFile(QStringLiteral("melonta.db")), m_path);
        sqlite3_open(m_path.toUtf8().constData(), &m_db);
    }
    ~ScratchCopy() { sqlite3_close(m_db); }
    int exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    QStringList column(const char *sql)
    {
        QStringList out;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    sqlite3 *m_db = nullptr;
};

} // namespace

TEST(ShippedDatabase, hasTheFiveTablesWithTheirColumns)
{
    Database db;
    ASSERT_TRUE(db.isOpen());
    const std::pair<const char *, int> tables[]
        = {{"tb_config", 4}, {"tb_hexfile", 2}, {"tb_symbol", 3}, {"tb_midi", 2}, {"tb_fontlist", 1}};
    for (const auto &[name, columns] : tables) {
        const QByteArray sql = QByteArray("select count(*) from pragma_table_info('") + name + "')";
        const auto rows = db.rows(sql.constData());
        ASSERT_EQ(rows.size(), 1u) << name;
        EXPECT_EQ(rows[0][0].toInt(), columns) << name;
    }
    // The first start writes its settings; the shipped file holds none.
    EXPECT_EQ(db.rows("select * from tb_config").size(), 0u);
}

TEST(ShippedDatabase, insertsUnderAnExistingKeyReplaceTheRow)
{
    ScratchCopy copy;
    ASSERT_EQ(copy.exec("insert into tb_config values('Melonta','GridSize','',5)"), SQLITE_OK);
    ASSERT_EQ(copy.exec("insert into tb_config values('Melonta','GridSize','',7)"), SQLITE_OK);
    ASSERT_EQ(copy.exec("insert into tb_config values('Other','GridSize','',9)"), SQLITE_OK);
    EXPECT_EQ(copy.column("select nValue from tb_config where strEntry='GridSize' order by strSection"),
              (QStringList{QStringLiteral("7"), QStringLiteral("9")}));

    ASSERT_EQ(copy.exec("insert into tb_hexfile values('\\config.cfg', x'0102')"), SQLITE_OK);
    EXPECT_EQ(copy.column("select hex(data) from tb_hexfile where strFileName='\\config.cfg'"),
              QStringList{QStringLiteral("0102")});
    ASSERT_EQ(copy.exec("insert into tb_midi values('$9001','103')"), SQLITE_OK);
    EXPECT_EQ(copy.column("select strDescriptor from tb_midi where strKey='$9001'"),
              QStringList{QStringLiteral("103")});
}

TEST(ShippedDatabase, descriptorKeysAndGrammar)
{
    Database db;
    const auto rows = db.rows("select * from tb_midi");
    ASSERT_GT(rows.size(), 500u);
    const QRegularExpression keyFormat(QStringLiteral("^\\$[1-9A-F][0-9A-F]*$"));
    for (const auto &row : rows) {
        const QString key = QString::fromUtf8(row[0]);
        const QString descriptor = QString::fromUtf8(row[1]);
        EXPECT_TRUE(keyFormat.match(key).hasMatch()) << key.toStdString();
        EXPECT_TRUE(parseDescriptor(descriptor).valid) << key.toStdString() << " " << descriptor.toStdString();
    }
}

TEST(ShippedDatabase, noteCodesFollowTheirOctaveDurationDigitScheme)
{
    // 0x9ODN: octave class O (0 middle, 1..3 higher, 5..7 lower), D underlines,
    // N the digit with 0 the rest; the same order for the small notes 0x4DON.
    Database db;
    const auto descriptors = db.descriptors();
    const int octaveOfClass[8] = {0, 1, 2, 3, 99, -1, -2, -3};
    int checked = 0;
    for (const auto &[code, text] : descriptors) {
        int octaveClass = -1, d = 0, n = 0;
        if ((code & 0xF000) == 0x9000 && (code >> 8 & 0xF) <= 7 && (code >> 8 & 0xF) != 4 && (code >> 4 & 0xF) <= 4) {
            octaveClass = code >> 8 & 0xF;
            d = code >> 4 & 0xF;
            n = code & 0xF;
        } else if ((code & 0xF000) == 0x4000) {
            d = code >> 8 & 0xF;
            octaveClass = code >> 4 & 0xF;
            n = code & 0xF;
        } else {
            continue;
        }
        const Descriptor p = parseDescriptor(text);
        ASSERT_TRUE(p.valid) << std::hex << code;
        EXPECT_EQ(p.symbol, QChar(u'0' + n)) << std::hex << code;
        EXPECT_EQ(p.durationIndex, d) << std::hex << code;
        EXPECT_EQ(p.ticks, 96 >> d) << std::hex << code;
        if (n != 0) {
            EXPECT_EQ(p.octave, octaveOfClass[octaveClass]) << std::hex << code;
        }
        ++checked;
    }
    EXPECT_GE(checked, 2 * 7 * 5 * 8);
    EXPECT_EQ(descriptors.at(0x9001), QStringLiteral("100"));
    EXPECT_EQ(descriptors.at(0x9102), QStringLiteral("2A0"));
}

TEST(ShippedDatabase, repeatsAndAccidentalsHaveTheirDescriptors)
{
    Database db;
    std::set<QChar> symbols;
    for (const auto &[code, text] : db.descriptors())
        symbols.insert(text[0]);
    for (QChar s : {u'<', u'>', u'#', u'b', u'-', u'.', u'0', u'1', u'7', u'X'})
        EXPECT_TRUE(symbols.count(s)) << QString(s).toStdString();
    // Marks joined to the previous note never sound on their own.
    for (uint16_t code : attachedCodes())
        EXPECT_EQ(db.descriptors().count(code), 0u) << std::hex << code;
}

TEST(ShippedDatabase, paletteFillsTenCategoriesWithoutKeyClashes)
{
    Database db;
    std::map<int, std::set<int>> positions;
    std::set<QString> keys;
    const QRegularExpression codeFormat(QStringLiteral("^[0-9A-F]+$"));
    for (const auto &row : db.rows("select * from tb_symbol")) {
        const int category = row[0].toInt(), position = row[1].toInt();
        EXPECT_TRUE(codeFormat.match(QString::fromUtf8(row[2])).hasMatch()) << row[2].toStdString();
        positions[category].insert(position);
        // The program looks rows up by "%d%d" of category and position.
        EXPECT_TRUE(keys.insert(QString::number(category) + QString::number(position)).second)
            << category << "/" << position;
    }
    ASSERT_EQ(positions.size(), 10u);
    for (const auto &[category, used] : positions) {
        EXPECT_GE(category, 1);
        EXPECT_LE(category, 10);
        EXPECT_GE(used.size(), 15u) << category;
        EXPECT_LE(used.size(), 256u) << category;
        EXPECT_EQ(*used.begin(), 1) << category;
        EXPECT_EQ(*used.rbegin(), int(used.size())) << category;
    }
}

TEST(ShippedDatabase, fontListStartsWithTheMappedDefaultFace)
{
    Database db;
    QStringList names;
    for (const auto &row : db.rows("select * from tb_fontlist"))
        names << QString::fromUtf8(row[0]);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("宋体"));
    EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST(ShippedDatabase, settingsBlobsHoldSensibleFontRecords)
{
    Database db;
    const auto config = db.blob(QStringLiteral("\\config.cfg"));
    const auto guide = db.blob(QStringLiteral("\\guide.cfg"));
    ASSERT_TRUE(config && guide);
    ASSERT_EQ(config->size(), 102000);
    ASSERT_EQ(guide->size(), 102000);

    EXPECT_EQ(fontRecordAt(*config, 0).face, QStringLiteral("Melonta")); // note edit font
    EXPECT_EQ(fontRecordAt(*config, 184).face, QStringLiteral("Melonta")); // part note font
    EXPECT_EQ(fontRecordAt(*config, 276).face, QStringLiteral("宋体")); // part text font
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(fontRecordAt(*config, i * 92).height, 0) << i;
    EXPECT_TRUE(allZeroFrom(*config, 4 * 92));

    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(fontRecordAt(*guide, i * 184).face, QStringLiteral("Melonta")) << i;
        EXPECT_FALSE(fontRecordAt(*guide, i * 184 + 92).face.isEmpty()) << i;
    }
    auto text = [&](int slot) { return fontRecordAt(*guide, slot * 184 + 92); };
    // Title larger and bold; page number the smallest of the title block.
    EXPECT_GE(text(0).weight, 700);
    for (int slot = 1; slot <= 5; ++slot) {
        EXPECT_LT(-text(slot).height, -text(0).height) << slot;
        if (slot != 5) {
            EXPECT_GT(-text(slot).height, -text(5).height) << slot;
        }
    }
    EXPECT_TRUE(allZeroFrom(*guide, 50 * 184));
}

TEST(ShippedDatabase, keyboardMapGivesEveryModeItsNotes)
{
    Database db;
    const auto map = db.blob(QStringLiteral("\\keyboard\\key1.ipt"));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->size(), kKeyMapSize);
    const auto descriptors = db.descriptors();
    for (int m = 0; m < kModes; ++m) {
        for (int j = 95; j < 127; ++j)
            EXPECT_EQ(int32At(*map, m * 508 + j * 4), 0) << m << " " << j;
        for (int k = 32; k <= 126; ++k)
            EXPECT_EQ(keyEntry(*map, m, k) >> 16, 0u) << m << " " << k;
        // Digits: the middle-octave notes and the rest of the mode's duration.
        for (int digit = 0; digit <= 7; ++digit) {
            const uint16_t code = uint16_t(keyEntry(*map, m, '0' + digit));
            ASSERT_TRUE(descriptors.count(code)) << m << " " << digit;
            const Descriptor d = parseDescriptor(descriptors.at(code));
            EXPECT_EQ(d.symbol, QChar(u'0' + digit));
            EXPECT_EQ(d.octave, 0);
            EXPECT_EQ(d.durationIndex, m);
        }
        EXPECT_NE(keyEntry(*map, m, '_'), 0u) << m;
        EXPECT_EQ(keyEntry(*map, m, ' '), 0x20u) << m;
    }
    // A key that gives a sounding glyph gives the same kind of glyph in every
    // mode, one duration step apart, so changing a note's duration keeps it.
    for (int k = 33; k <= 126; ++k) {
        const uint16_t quarter = uint16_t(keyEntry(*map, 0, k));
        if (!descriptors.count(quarter))
            continue;
        const Descriptor base = parseDescriptor(descriptors.at(quarter));
        const bool timed = QStringLiteral("01234567-Xx.").contains(base.symbol);
        for (int m = 1; m < kModes; ++m) {
            const uint16_t code = uint16_t(keyEntry(*map, m, k));
            ASSERT_TRUE(descriptors.count(code)) << char(k) << " mode " << m;
            const Descriptor d = parseDescriptor(descriptors.at(code));
            EXPECT_EQ(d.symbol, base.symbol) << char(k);
            EXPECT_EQ(d.octave, base.octave) << char(k);
            if (timed && !(base.symbol == u'.' && m == 4)) { // no duration code is half a 64th
                EXPECT_EQ(d.durationIndex, base.durationIndex + m) << char(k) << " mode " << m;
            }
        }
    }
}

TEST(ShippedDatabase, unicodeIniListsTheAttachedCodes)
{
    QFile file(dataFile(QStringLiteral("unicode.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{4}(,[0-9A-F]{4})*$")).match(content).hasMatch())
        << content.toStdString();
    EXPECT_GE(attachedCodes().size(), 10u);
}
