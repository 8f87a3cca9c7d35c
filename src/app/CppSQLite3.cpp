#include "app/CppSQLite3.h"

#include <sqlite3.h>

#include <utility>

namespace melonta {

namespace {

// How often a statement is prepared again after the library reports a
// schema change before the error is passed on.
constexpr int kSchemaRetries = 5;

QString libraryMessage(sqlite3 *db)
{
    if (!db)
        return QStringLiteral("out of memory");
    const void *text = sqlite3_errmsg16(db);
    return text ? QString::fromUtf16(static_cast<const char16_t *>(text)) : QString();
}

[[noreturn]] void raise(sqlite3 *db, int rc) { throw CppSQLite3Exception(rc, libraryMessage(db)); }

[[noreturn]] void raiseWrapper(const char *text)
{
    throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, QString::fromLatin1(text));
}

} // namespace

// --- CppSQLite3Exception ----------------------------------------------------

CppSQLite3Exception::CppSQLite3Exception(int code, const QString &libraryMessage)
    : m_code(code)
    , m_message(QStringLiteral("%1[%2]: %3").arg(codeName(code)).arg(code).arg(libraryMessage))
    , m_utf8(m_message.toUtf8())
{
}

QString CppSQLite3Exception::codeName(int code)
{
    static const char *const names[] = {
        "SQLITE_OK",       "SQLITE_ERROR",   "SQLITE_INTERNAL", "SQLITE_PERM",     "SQLITE_ABORT",
        "SQLITE_BUSY",     "SQLITE_LOCKED",  "SQLITE_NOMEM",    "SQLITE_READONLY", "SQLITE_INTERRUPT",
        "SQLITE_IOERR",    "SQLITE_CORRUPT", "SQLITE_NOTFOUND", "SQLITE_FULL",     "SQLITE_CANTOPEN",
        "SQLITE_PROTOCOL", "SQLITE_EMPTY",   "SQLITE_SCHEMA",   "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
        "SQLITE_MISMATCH", "SQLITE_MISUSE",  "SQLITE_NOLFS",    "SQLITE_AUTH",     "SQLITE_FORMAT",
        "SQLITE_RANGE",    "SQLITE_NOTADB",  "SQLITE_NOTICE",   "SQLITE_WARNING",
    };
    constexpr int count = int(sizeof(names) / sizeof(names[0]));
    if (code >= 0 && code < count)
        return QString::fromLatin1(names[code]);
    switch (code) {
    case SQLITE_ROW:
        return QStringLiteral("SQLITE_ROW");
    case SQLITE_DONE:
        return QStringLiteral("SQLITE_DONE");
    case kWrapperError:
        return QStringLiteral("CPPSQLITE_ERROR");
    default:
        return QStringLiteral("UNKNOWN_ERROR");
    }
}

// --- CppSQLite3Query --------------------------------------------------------

CppSQLite3Query::CppSQLite3Query(sqlite3 *db, sqlite3_stmt *statement, bool atEnd)
    : m_db(db)
    , m_statement(statement)
    , m_atEnd(atEnd)
    , m_columns(statement ? sqlite3_column_count(statement) : 0)
{
}

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_atEnd(std::exchange(other.m_atEnd, true))
    , m_columns(std::exchange(other.m_columns, 0))
{
}

CppSQLite3Query &CppSQLite3Query::operator=(CppSQLite3Query &&other) noexcept
{
    if (this != &other) {
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_atEnd = std::exchange(other.m_atEnd, true);
        m_columns = std::exchange(other.m_columns, 0);
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

void CppSQLite3Query::checkStatement() const
{
    if (!m_statement)
        raiseWrapper("Null Virtual Machine pointer");
}

void CppSQLite3Query::checkColumn(int column) const
{
    checkStatement();
    if (column < 0 || column >= m_columns || m_atEnd)
        raiseWrapper("Invalid field index requested");
}

bool CppSQLite3Query::atEnd() const
{
    checkStatement();
    return m_atEnd;
}

void CppSQLite3Query::next()
{
    checkStatement();
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE) {
        m_atEnd = true;
    } else if (rc == SQLITE_ROW) {
        m_atEnd = false;
    } else {
        const int code = sqlite3_errcode(m_db);
        const QString text = libraryMessage(m_db);
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw CppSQLite3Exception(code == SQLITE_OK ? rc : code, text);
    }
}

int CppSQLite3Query::columnCount() const
{
    checkStatement();
    return m_columns;
}

bool CppSQLite3Query::isNull(int column) const
{
    checkColumn(column);
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int64_t CppSQLite3Query::intColumn(int column, int64_t nullValue) const
{
    if (isNull(column))
        return nullValue;
    return sqlite3_column_int64(m_statement, column);
}

QString CppSQLite3Query::textColumn(int column, const QString &nullValue) const
{
    if (isNull(column))
        return nullValue;
    const void *text = sqlite3_column_text16(m_statement, column);
    const int bytes = sqlite3_column_bytes16(m_statement, column);
    if (!text)
        return QString();
    return QString(static_cast<const QChar *>(text), bytes / 2);
}

QByteArray CppSQLite3Query::bytesColumn(int column) const
{
    checkColumn(column);
    const void *bytes = sqlite3_column_blob(m_statement, column);
    const int length = sqlite3_column_bytes(m_statement, column);
    if (!bytes || length <= 0)
        return QByteArray();
    return QByteArray(static_cast<const char *>(bytes), length);
}

void CppSQLite3Query::finalise()
{
    if (m_statement) {
        const int rc = sqlite3_finalize(m_statement);
        m_statement = nullptr;
        if (rc != SQLITE_OK && rc != SQLITE_SCHEMA)
            raise(m_db, rc);
    }
}

// --- CppSQLite3Statement ----------------------------------------------------

CppSQLite3Statement::CppSQLite3Statement(sqlite3 *db, sqlite3_stmt *statement)
    : m_db(db)
    , m_statement(statement)
{
}

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_statement(std::exchange(other.m_statement, nullptr))
{
}

CppSQLite3Statement &CppSQLite3Statement::operator=(CppSQLite3Statement &&other) noexcept
{
    if (this != &other) {
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

CppSQLite3Statement::~CppSQLite3Statement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

void CppSQLite3Statement::checkStatement() const
{
    if (!m_statement)
        raiseWrapper("Null Virtual Machine pointer");
}

void CppSQLite3Statement::checkBind(int rc, const char *what)
{
    if (rc != SQLITE_OK)
        throw CppSQLite3Exception(CppSQLite3Exception::kWrapperError, QString::fromLatin1(what));
}

void CppSQLite3Statement::bindText(int parameter, const QString &value)
{
    checkStatement();
    checkBind(sqlite3_bind_text16(m_statement, parameter, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT),
              "Error binding string param");
}

void CppSQLite3Statement::bindInt(int parameter, int64_t value)
{
    checkStatement();
    checkBind(sqlite3_bind_int64(m_statement, parameter, value), "Error binding int param");
}

void CppSQLite3Statement::bindBytes(int parameter, const void *bytes, int length)
{
    checkStatement();
    if (length < 0)
        raiseWrapper("Error binding blob param");
    // A zero-length blob is still a blob, not NULL.
    const int rc = length == 0 ? sqlite3_bind_zeroblob(m_statement, parameter, 0)
                               : sqlite3_bind_blob(m_statement, parameter, bytes, length, SQLITE_TRANSIENT);
    checkBind(rc, "Error binding blob param");
}

void CppSQLite3Statement::bindNull(int parameter)
{
    checkStatement();
    checkBind(sqlite3_bind_null(m_statement, parameter), "Error binding NULL param");
}

int CppSQLite3Statement::run()
{
    checkStatement();
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        const int changes = sqlite3_changes(m_db);
        sqlite3_reset(m_statement);
        return changes;
    }
    // sqlite3_reset hands back the statement's error code.
    const int code = sqlite3_reset(m_statement);
    raise(m_db, code != SQLITE_OK ? code : rc);
}

CppSQLite3Query CppSQLite3Statement::runQuery()
{
    checkStatement();
    sqlite3_stmt *statement = std::exchange(m_statement, nullptr);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return CppSQLite3Query(m_db, statement, rc == SQLITE_DONE);
    const int code = sqlite3_reset(statement);
    const QString text = libraryMessage(m_db);
    sqlite3_finalize(statement);
    throw CppSQLite3Exception(code != SQLITE_OK ? code : rc, text);
}

void CppSQLite3Statement::finalise()
{
    if (m_statement) {
        const int rc = sqlite3_finalize(m_statement);
        m_statement = nullptr;
        if (rc != SQLITE_OK)
            raise(m_db, rc);
    }
}

// --- CppSQLite3DB -----------------------------------------------------------

CppSQLite3DB::~CppSQLite3DB()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

void CppSQLite3DB::open(const QString &path)
{
    close();
    sqlite3 *db = nullptr;
    const QByteArray utf8 = path.toUtf8();
    const int rc = sqlite3_open_v2(utf8.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = db ? libraryMessage(db) : QStringLiteral("unable to open database file");
        sqlite3_close_v2(db);
        throw CppSQLite3Exception(rc, text + QStringLiteral(" (") + path + QStringLiteral(")"));
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
}

void CppSQLite3DB::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void CppSQLite3DB::checkOpen() const
{
    if (!m_db)
        raiseWrapper("Database not open");
}

sqlite3_stmt *CppSQLite3DB::compile(const QString &sql)
{
    checkOpen();
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * 2), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        raise(m_db, rc);
    }
    if (!statement) // only white space or a comment
        raiseWrapper("Empty statement");
    return statement;
}

int CppSQLite3DB::runStatement(const QString &sql)
{
    for (int attempt = 0;; ++attempt) {
        sqlite3_stmt *statement = compile(sql);
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
            sqlite3_finalize(statement);
            return sqlite3_changes(m_db);
        }
        const int code = sqlite3_finalize(statement);
        const int error = code != SQLITE_OK ? code : rc;
        if (error == SQLITE_SCHEMA && attempt < kSchemaRetries)
            continue;
        raise(m_db, error);
    }
}

CppSQLite3Query CppSQLite3DB::runQuery(const QString &sql)
{
    for (int attempt = 0;; ++attempt) {
        sqlite3_stmt *statement = compile(sql);
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return CppSQLite3Query(m_db, statement, rc == SQLITE_DONE);
        const int code = sqlite3_finalize(statement);
        const int error = code != SQLITE_OK ? code : rc;
        if (error == SQLITE_SCHEMA && attempt < kSchemaRetries)
            continue;
        raise(m_db, error);
    }
}

CppSQLite3Statement CppSQLite3DB::prepare(const QString &sql) { return CppSQLite3Statement(m_db, compile(sql)); }

} // namespace melonta
