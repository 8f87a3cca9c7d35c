#pragma once
// Access to the generated notation data (fonts, melonta.db, unicode.ini) for
// the tests of this folder, plus the code lists the program relies on.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace notationdata {

inline QString dataDir()
{
    const QString env = qEnvironmentVariable("MELONTA_DATA_DIR");
    return env.isEmpty() ? QStringLiteral(MELONTA_GENERATED_DATA_DIR) : env;
}

inline QString dataFile(const QString &name) { return QDir(dataDir()).filePath(name); }

inline const QStringList &fontFamilies()
{
    static const QStringList families{QStringLiteral("Melonta"), QStringLiteral("Melonta1"),
                                      QStringLiteral("Melonta2")};
    return families;
}

// Read-only view of melonta.db.
class Database {
public:
    Database()
    {
        const QByteArray path = dataFile(QStringLiteral("melonta.db")).toUtf8();
        if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    ~Database() { sqlite3_close(m_db); }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool isOpen() const { return m_db != nullptr; }

    // Every row of a query as text columns (blobs as raw bytes).
    std::vector<std::vector<QByteArray>> rows(const char *sql) const
    {
        std::vector<std::vector<QByteArray>> result;
        sqlite3_stmt *stmt = nullptr;
        if (!m_db || sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return result;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<QByteArray> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const void *data = sqlite3_column_blob(stmt, c);
                row.emplace_back(static_cast<const char *>(data), sqlite3_column_bytes(stmt, c));
            }
            result.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return result;
    }

    std::optional<QByteArray> blob(const QString &name) const
    {
        for (const auto &row : rows("select * from tb_hexfile"))
            if (QString::fromUtf8(row.at(0)) == name)
                return row.at(1);
        return std::nullopt;
    }

    std::map<uint16_t, QString> descriptors() const
    {
        std::map<uint16_t, QString> result;
        for (const auto &row : rows("select * from tb_midi"))
            result[uint16_t(QString::fromUtf8(row.at(0)).mid(1).toUInt(nullptr, 16))] = QString::fromUtf8(row.at(1));
        return result;
    }

    std::set<uint16_t> paletteCodes() const
    {
        std::set<uint16_t> result;
        for (const auto &row : rows("select * from tb_symbol"))
            result.insert(uint16_t(QString::fromUtf8(row.at(2)).toUInt(nullptr, 16)));
        return result;
    }

private:
    sqlite3 *m_db = nullptr;
};

constexpr int kModes = 5;
constexpr int kKeyMapSize = 2540;

// Glyph code of key (32..126) in duration mode m from the stored map.
inline uint32_t keyEntry(const QByteArray &map, int mode, int key)
{
    const int offset = mode * 508 + (key - 32) * 4;
    if (offset + 4 > map.size())
        return 0;
    const auto *p = reinterpret_cast<const uint8_t *>(map.constData() + offset);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline std::set<uint16_t> keyboardCodes(const QByteArray &map)
{
    std::set<uint16_t> result;
    for (int m = 0; m < kModes; ++m)
        for (int k = 32; k <= 126; ++k)
            if (const uint32_t code = keyEntry(map, m, k))
                result.insert(uint16_t(code));
    return result;
}

// The cells of the code-input glyph grid, in order (the trailing zeros left out).
inline std::vector<uint16_t> glyphGridCodes()
{
    std::vector<uint16_t> codes{0x0019, 0x8EFF};
    auto range = [&codes](uint16_t a, uint16_t b) {
        for (uint32_t c = a; c <= b; ++c)
            codes.push_back(uint16_t(c));
    };
    range(0x8F01, 0x8F06);
    codes.push_back(0x8F09);
    range(0x8F10, 0x8F5F);
    for (uint16_t base : {0x9000, 0x9100, 0x9200, 0x9300, 0x9400})
        for (int d = 0; d < 5; ++d)
            range(uint16_t(base + d * 0x10), uint16_t(base + d * 0x10 + 7));
    for (int x : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xB, 0xC, 0xD, 0xE, 0xF})
        range(uint16_t(0x9A00 + x * 0x10), uint16_t(0x9A00 + x * 0x10 + 7));
    for (int d = 0; d < 5; ++d)
        range(uint16_t(0x9B00 + d * 0x10), uint16_t(0x9B00 + d * 0x10 + 7));
    for (uint16_t base : {0x9500, 0x9600, 0x9700})
        for (int d = 0; d < 5; ++d)
            range(uint16_t(base + d * 0x10), uint16_t(base + d * 0x10 + 7));
    for (int x = 7; x <= 0xA; ++x)
        range(uint16_t(0x9700 + x * 0x10), uint16_t(0x9700 + x * 0x10 + 7));
    range(0x97B0, 0x97B6);
    range(0x8F0A, 0x8F0F);
    range(0x8B00, 0x8B09);
    range(0x8CFF, 0x8D08);
    codes.push_back(0x8D01);
    codes.push_back(0x8D09);
    range(0x8D11, 0x8D17);
    return codes;
}

// Codes whose drawing other parts of the program name: wizard glyphs, line-end
// marks, grace notes and their slur marks, bracket pieces, part-kind icons.
inline std::vector<uint16_t> namedCodes()
{
    std::vector<uint16_t> codes{0x8F00, 0x8F0E, 0x8F0F, 0x8F11, 0x8F12, 0x8EFF, 13,     10,     0x0019, 0x4201,
                                0x4202, 0x4002, 0x4003, 0x02CA, 0x02CB, 0x9001, 0x9002, 0x9003, 0x9102, 0x9103};
    for (uint16_t c = 0x8D11; c <= 0x8D17; ++c)
        codes.push_back(c);
    for (uint16_t c = 0x8CFF; c <= 0x8D09; ++c)
        codes.push_back(c);
    for (uint16_t c = 0x8F0A; c <= 0x8F0D; ++c)
        codes.push_back(c);
    for (uint16_t c = 0x8E01; c <= 0x8E04; ++c)
        codes.push_back(c);
    for (uint16_t c = 0x8B00; c <= 0x8B09; ++c)
        codes.push_back(c);
    for (uint16_t c : {1346, 1347, 1349, 1351, 1352, 1354, 1371, 1372, 1373, 1374, 1387, 1388, 1389})
        codes.push_back(c);
    return codes;
}

// Codes that are blank on purpose: the space and spacers, and the quarter
// connector (a quarter note has no underline to continue).
inline bool isBlankByDesign(uint16_t code)
{
    return code == 0x0019 || code == 0x0020 || code == 0x8F00 || code == 0x9A02;
}

// A note descriptor read by the playback grammar: symbol, octave and duration
// codes. valid is false when a field the symbol uses holds a code the grammar
// does not know (it would silently keep the previous value).
struct Descriptor {
    bool valid = false;
    QChar symbol;
    int octave = 0;
    int ticks = 0;
    int durationIndex = 0;
};

inline Descriptor parseDescriptor(const QString &text)
{
    Descriptor d;
    if (text.size() < 3)
        return d;
    d.symbol = text[0];
    const QChar o = text[1], t = text[2];
    static const QString symbolsWithOctave = QStringLiteral("01234567");
    static const QString symbolsWithDuration = QStringLiteral("01234567-Xx.JL_Bb#");
    static const QString otherSymbols = QStringLiteral("<>*");
    if (!symbolsWithDuration.contains(d.symbol) && !otherSymbols.contains(d.symbol))
        return d;
    if (symbolsWithOctave.contains(d.symbol)) {
        static const QString octaves = QStringLiteral("cba0ABC");
        const int i = octaves.indexOf(o);
        if (i < 0)
            return d;
        d.octave = i - 3;
    }
    if (symbolsWithDuration.contains(d.symbol)) {
        struct Code {
            QChar c;
            int ticks;
            int index;
        };
        static const Code codes[]
            = {{u'0', 96, 0},   {u'1', 48, 1},   {u'a', 48, 1},   {u'2', 24, 2},    {u'b', 24, 2},
               {u'3', 12, 3},   {u'c', 12, 3},   {u'4', 6, 4},    {u'd', 6, 4},     {u'5', 32, 5},
               {u'e', 32, 5},   {u'6', 19, -1},  {u'f', 19, -1},  {u'7', 13, -1},   {u'g', 13, -1},
               {u'A', 192, -1}, {u'B', 384, -1}, {u'C', 768, -1}, {u'D', 1536, -1}, {u'F', 0, -1}};
        bool found = false;
        for (const Code &c : codes)
            if (c.c == t) {
                d.ticks = c.ticks;
                d.durationIndex = c.index < 0 ? 0 : c.index;
                found = true;
            }
        if (!found)
            return d;
        if (d.symbol == u'.' && d.durationIndex > 0)
            --d.durationIndex;
        if (QStringLiteral("JL_Bb#").contains(d.symbol))
            d.ticks = 0;
    }
    d.valid = true;
    return d;
}

inline std::vector<uint16_t> attachedCodes()
{
    std::vector<uint16_t> codes;
    QFile file(dataFile(QStringLiteral("unicode.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return codes;
    for (const QString &piece : QString::fromUtf8(file.readAll()).split(u',', Qt::SkipEmptyParts))
        codes.push_back(uint16_t(piece.trimmed().toUInt(nullptr, 16)));
    return codes;
}

} // namespace notationdata
