#pragma once
// A thin object layer over the SQLite C interface: a connection, a query
// (a SELECT being stepped through) and a prepared statement with parameters.
// Every failure is raised as CppSQLite3Exception, so the settings database
// can catch all of them in one place per operation.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <exception>

struct sqlite3;
struct sqlite3_stmt;

namespace melonta {

class CppSQLite3Exception final : public std::exception {
public:
    // The wrapper's own errors (closed connection, finalised statement,
    // column index out of range, failed blob binding).
    static constexpr int kWrapperError = 1000;

    CppSQLite3Exception(int code, const QString &libraryMessage);

    int code() const { return m_code; }
    // "NAME[code]: message", NAME being the result code's name.
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // "SQLITE_OK" .. "SQLITE_DONE", "CPPSQLITE_ERROR" for 1000, otherwise
    // "UNKNOWN_ERROR".
    static QString codeName(int code);

private:
    int m_code;
    QString m_message;
    QByteArray m_utf8;
};

// A SELECT positioned on its current row. Owns its statement and finalises
// it when destroyed.
class CppSQLite3Query final {
public:
    CppSQLite3Query() = default;
    CppSQLite3Query(sqlite3 *db, sqlite3_stmt *statement, bool atEnd);
    CppSQLite3Query(CppSQLite3Query &&other) noexcept;
    CppSQLite3Query &operator=(CppSQLite3Query &&other) noexcept;
    CppSQLite3Query(const CppSQLite3Query &) = delete;
    CppSQLite3Query &operator=(const CppSQLite3Query &) = delete;
    ~CppSQLite3Query();

    bool atEnd() const;
    void next();
    int columnCount() const;

    // A NULL column gives the default.
    int64_t intColumn(int column, int64_t nullValue = 0) const;
    QString textColumn(int column, const QString &nullValue = QString()) const;
    // The column's bytes (empty for NULL).
    QByteArray bytesColumn(int column) const;
    bool isNull(int column) const;

    void finalise();

private:
    void checkStatement() const;
    void checkColumn(int column) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    bool m_atEnd = true;
    int m_columns = 0;
};

// A prepared statement whose parameters are bound before it runs.
class CppSQLite3Statement final {
public:
    CppSQLite3Statement() = default;
    CppSQLite3Statement(sqlite3 *db, sqlite3_stmt *statement);
    CppSQLite3Statement(CppSQLite3Statement &&other) noexcept;
    CppSQLite3Statement &operator=(CppSQLite3Statement &&other) noexcept;
    CppSQLite3Statement(const CppSQLite3Statement &) = delete;
    CppSQLite3Statement &operator=(const CppSQLite3Statement &) = delete;
    ~CppSQLite3Statement();

    // Parameters are numbered from 1.
    void bindText(int parameter, const QString &value);
    void bindInt(int parameter, int64_t value);
    void bindBytes(int parameter, const void *bytes, int length);
    void bindNull(int parameter);

    // Runs the statement; answers the number of changed rows. The statement
    // is reset afterwards and can be bound and run again.
    int run();
    // Runs a SELECT and hands its first row over as a query; the statement
    // is finalised by the query.
    CppSQLite3Query runQuery();

    void finalise();

private:
    void checkStatement() const;
    void checkBind(int rc, const char *what);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

// One open database file. Opened with a busy timeout of 60000 ms; closed by
// close() or when the object goes away.
class CppSQLite3DB final {
public:
    static constexpr int kBusyTimeoutMs = 60000;

    CppSQLite3DB() = default;
    CppSQLite3DB(const CppSQLite3DB &) = delete;
    CppSQLite3DB &operator=(const CppSQLite3DB &) = delete;
    ~CppSQLite3DB();

    // Opens an existing database file for reading and writing. A missing
    // file is an error here; no empty database is left behind in its place.
    void open(const QString &path);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Prepares and runs a statement without parameters; answers the number
    // of changed rows. A schema change reported by the library makes it
    // prepare and run the statement again.
    int runStatement(const QString &sql);
    // Prepares a SELECT and steps to its first row.
    CppSQLite3Query runQuery(const QString &sql);
    CppSQLite3Statement prepare(const QString &sql);

private:
    void checkOpen() const;
    sqlite3_stmt *compile(const QString &sql);

    sqlite3 *m_db = nullptr;
};

} // namespace melonta
