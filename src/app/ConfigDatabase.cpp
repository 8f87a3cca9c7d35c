#include "app/ConfigDatabase.h"

#include "app/CppSQLite3.h"
#include "app/DataDirectory.h"
#include "document/UserMessages.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <limits>

namespace melonta {

namespace {

enum class Access { Read, Write };

// Shows the operation's message once and keeps the library's detail for
// whoever reads the program's diagnostics.
void reportFailure(Access access, const CppSQLite3Exception &error)
{
    qWarning("melonta.db: %s", error.what());
    UserMessages::show(access == Access::Read ? ConfigDatabase::readErrorMessage()
                                              : ConfigDatabase::writeErrorMessage());
}

// Opens the database, hands the connection to `work` and closes it again.
// A library failure is reported once and answers `onFailure`. Inside a
// startup scope only the first failure is reported, and after it the
// database is not touched again until the scope ends.
template <typename Result, typename Work>
Result withDatabase(const QString &path, ConfigDatabase::Gate &gate, Access access, Result onFailure, Work &&work)
{
    if (gate.scopes > 0 && gate.failed)
        return onFailure;
    try {
        CppSQLite3DB db;
        db.open(path);
        return work(db);
    } catch (const CppSQLite3Exception &error) {
        reportFailure(access, error);
        if (gate.scopes > 0)
            gate.failed = true;
        return onFailure;
    }
}

// Runs a query over a whole table and hands every row to `row`. False on a
// failure, after the rows read so far.
template <typename Row>
bool readEveryRow(const QString &path, ConfigDatabase::Gate &gate, const QString &sql, Row &&row)
{
    return withDatabase(path, gate, Access::Read, false, [&](CppSQLite3DB &db) {
        CppSQLite3Query query = db.runQuery(sql);
        for (; !query.atEnd(); query.next())
            row(query);
        query.finalise();
        return true;
    });
}

} // namespace

const QString &ConfigDatabase::readErrorMessage()
{
    static const QString text = QStringLiteral("读取配置文件出错～！");
    return text;
}

const QString &ConfigDatabase::writeErrorMessage()
{
    static const QString text = QStringLiteral("写入配置文件出错～！");
    return text;
}

ConfigDatabase::ConfigDatabase(const QString &path)
    : m_path(path)
{
}

ConfigDatabase::StartupScope::StartupScope(ConfigDatabase &database)
    : m_database(database)
{
    if (m_database.m_gate.scopes++ == 0)
        m_database.m_gate.failed = false;
}

ConfigDatabase::StartupScope::~StartupScope() { --m_database.m_gate.scopes; }

bool ConfigDatabase::StartupScope::failed() const { return m_database.m_gate.failed; }

ConfigDatabase &ConfigDatabase::instance()
{
    static ConfigDatabase database(DataDirectory::databasePath());
    return database;
}

int ConfigDatabase::readInt(const QString &section, const QString &entry, int defaultValue) const
{
    return withDatabase(m_path, m_gate, Access::Read, defaultValue, [&](CppSQLite3DB &db) {
        CppSQLite3Statement statement
            = db.prepare(QStringLiteral("select * from tb_config where strSection=?1 and strEntry=?2"));
        statement.bindText(1, section);
        statement.bindText(2, entry);
        CppSQLite3Query query = statement.runQuery();
        if (query.atEnd())
            return defaultValue;
        const int value = int(query.intColumn(3, 0));
        query.finalise();
        return value;
    });
}

bool ConfigDatabase::writeInt(const QString &section, const QString &entry, int value) const
{
    return withDatabase(m_path, m_gate, Access::Write, false, [&](CppSQLite3DB &db) {
        CppSQLite3Statement statement = db.prepare(QStringLiteral("insert into tb_config values(?1,?2,'',?3)"));
        statement.bindText(1, section);
        statement.bindText(2, entry);
        statement.bindInt(3, value);
        statement.run();
        statement.finalise();
        return true;
    });
}

bool ConfigDatabase::readBlob(const QString &, const QString &name, void *buffer, int64_t capacity,
                              int64_t *copied) const
{
    if (copied)
        *copied = 0;
    return withDatabase(m_path, m_gate, Access::Read, false, [&](CppSQLite3DB &db) {
        CppSQLite3Statement statement = db.prepare(QStringLiteral("select * from tb_hexfile where strFileName=?1"));
        statement.bindText(1, name);
        CppSQLite3Query query = statement.runQuery();
        if (query.atEnd())
            return false;
        const QByteArray bytes = query.bytesColumn(1);
        query.finalise();
        const int64_t count = std::min<int64_t>(bytes.size(), std::max<int64_t>(capacity, 0));
        if (count > 0)
            std::memcpy(buffer, bytes.constData(), size_t(count));
        if (copied)
            *copied = count;
        return true;
    });
}

bool ConfigDatabase::writeBlob(const QString &, const QString &name, const void *bytes, int64_t length) const
{
    if (length < 0 || length > std::numeric_limits<int>::max()) {
        reportFailure(Access::Write, CppSQLite3Exception(CppSQLite3Exception::kWrapperError,
                                                         QStringLiteral("Error binding blob param")));
        return false;
    }
    return withDatabase(m_path, m_gate, Access::Write, false, [&](CppSQLite3DB &db) {
        CppSQLite3Statement statement = db.prepare(QStringLiteral("insert into tb_hexfile values(?1,?2)"));
        statement.bindText(1, name);
        statement.bindBytes(2, bytes, int(length));
        statement.run();
        statement.finalise();
        return true;
    });
}

bool ConfigDatabase::readSymbolRows(QHash<QString, QString> &map) const
{
    return readEveryRow(m_path, m_gate, QStringLiteral("select * from tb_symbol"), [&](CppSQLite3Query &query) {
        const QString key = QString::number(query.intColumn(0, 0)) + QString::number(query.intColumn(1, 0));
        map.insert(key, query.textColumn(2));
    });
}

bool ConfigDatabase::readMidiRows(QHash<QString, QString> &map) const
{
    return readEveryRow(m_path, m_gate, QStringLiteral("select * from tb_midi"),
                        [&](CppSQLite3Query &query) { map.insert(query.textColumn(0), query.textColumn(1)); });
}

bool ConfigDatabase::readFontList(QStringList &list) const
{
    return readEveryRow(m_path, m_gate, QStringLiteral("select * from tb_fontlist"),
                        [&](CppSQLite3Query &query) { list.append(query.textColumn(0)); });
}

bool ConfigDatabase::writeFontList(const QStringList &list) const
{
    return withDatabase(m_path, m_gate, Access::Write, false, [&](CppSQLite3DB &db) {
        // Closing the connection without "commit" rolls everything back, so
        // a failure midway keeps the stored list as it was.
        db.runStatement(QStringLiteral("begin immediate"));
        db.runStatement(QStringLiteral("delete from tb_fontlist"));
        CppSQLite3Statement statement = db.prepare(QStringLiteral("insert into tb_fontlist values(?1)"));
        for (const QString &name : list) {
            statement.bindText(1, name);
            statement.run();
        }
        statement.finalise();
        db.runStatement(QStringLiteral("commit"));
        return true;
    });
}

} // namespace melonta
