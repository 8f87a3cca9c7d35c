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

ConfigDatabase::ConfigDatabase(const QString &path) : m_path(path) {}

ConfigDatabase &ConfigDatabase::instance()
{
    static ConfigDatabase database(DataDirectory::databasePath());
    return database;
}

int ConfigDatabase::readInt(const QString &section, const QString &entry, int defaultValue) const
{
    try {
        CppSQLite3DB db;
        db.open(m_path);
        CppSQLite3Statement statement =
            db.prepare(QStringLiteral("select * from tb_config where strSection=?1 and strEntry=?2"));
        statement.bindText(1, section);
        statement.bindText(2, entry);
        CppSQLite3Query query = statement.runQuery();
        if (query.atEnd())
            return defaultValue;
        const int value = int(query.intColumn(3, 0));
        query.finalise();
        return value;
    } catch (const CppSQLite3Exception &error) {
        reportFailure(Access::Read, error);
        return defaultValue;
    }
}

bool ConfigDatabase::writeInt(const QString &section, const QString &entry, int value) const
{
    try {
        CppSQLite3DB db;
        db.open(m_path);
        CppSQLite3Statement statement =
            db.prepare(QStringLiteral("insert into tb_config values(?1,?2,'',?3)"));
        statement.bindText(1, section);
        statement.bindText(2, entry);
        statement.bindInt(3, value);
        statement.run();
        statement.finalise();
        return true;
    } catch (const CppSQLite3Exception &error) {
        reportFailure(Access::Write, error);
        return false;
    }
}

bool ConfigDatabase::readBlob(const QString &, const QString &name, void *buffer, int64_t capacity,
                              int64_t *copied) const
{
    if (copied)
        *copied = 0;
    try {
        CppSQLite3DB db;
        db.open(m_path);
        CppSQLite3Statement statement =
            db.prepare(QStringLiteral("select * from tb_hexfile where strFileName=?1"));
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
    } catch (const CppSQLite3Exception &error) {
        reportFailure(Access::Read, error);
        return false;
    }
}

bool ConfigDatabase::writeBlob(const QString &, const QString &name, const void *bytes,
                               int64_t length) const
{
    try {
        if (length < 0 || length > std::numeric_limits<int>::max())
            throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError,
                                      QStringLiteral("Error binding blob param"));
        CppSQLite3DB db;
        db.open(m_path);
        CppSQLite3Statement statement =
            db.prepare(QStringLiteral("insert into tb_hexfile values(?1,?2)"));
        statement.bindText(1, name);
        statement.bindBytes(2, bytes, int(length));
        statement.run();
        statement.finalise();
        return true;
    } catch (const CppSQLite3Exception &error) {
        reportFailure(Access::Write, error);
        return false;
    }
}

bool ConfigDatabase::readSymbolRows(QHash<QString, QString> &map) const
{
    try {
        CppSQLite3DB db;
        db.open(m_path);
        CppSQLite3Query query = db.runQuery(QStringLiteral("select * from tb_symbol"));
        for (; !query.atEnd(); query.next()) {
            const QString key = QString::number(query.intColumn(0, 0)) + QString::number(query.intColumn(1, 0));
            map.insert(key, query.textColumn(2));
        }
        query.finalise();
        return true;
    } catch (const CppSQLite3Exception &error) {
        reportFailure(Access::Read, error);
        return false;
    }
}

bool ConfigDatabase::readMidiRows(QHash<QString, QString> &map) const
{
    try {
        CppSQLite3DB db;
        db.open(m_path);
        CppSQLite3Query query = db.runQuery(QStringLiteral("select * from tb_midi"));
        for (; !query.atEnd(); query.next())
            map.insert(query.textColumn(0), query.textColumn(1));
        query.finalise();
        return true;
    } catch (const CppSQLite3Exception &error) {
        reportFailure(Access::Read, error);
        return false;
    }
}

bool ConfigDatabase::readFontList(QStringList &list) const
{
    try {
        CppSQLite3DB db;
        db.open(m_path);
        CppSQLite3Query query = db.runQuery(QStringLiteral("select * from tb_fontlist"));
        for (; !query.atEnd(); query.next())
            list.append(query.textColumn(0));
        query.finalise();
        return true;
    } catch (const CppSQLite3Exception &error) {
        reportFailure(Access::Read, error);
        return false;
    }
}

bool ConfigDatabase::writeFontList(const QStringList &list) const
{
    try {
        CppSQLite3DB db;
        db.open(m_path);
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
    } catch (const CppSQLite3Exception &error) {
        reportFailure(Access::Write, error);
        return false;
    }
}

} // namespace melonta
