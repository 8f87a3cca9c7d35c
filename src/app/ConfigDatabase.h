#pragma once
// The operations on the local database "melonta.db": settings integers,
// named blobs, the symbol and note-descriptor rows and the font list. Each
// operation opens the file, runs its statements and closes it again, so no
// connection stays open; a failure is shown to the user once (read or write
// message) and the operation answers what it has so far.
//
// Every value reaches SQLite as a bound parameter, never as part of the SQL
// text, so names and values containing quotes are stored as they are.

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace melonta {

class ConfigDatabase final {
public:
    static const QString &readErrorMessage(); // "读取配置文件出错～！"
    static const QString &writeErrorMessage(); // "写入配置文件出错～！"

    explicit ConfigDatabase(const QString &path);

    // The database the program uses (DataDirectory::databasePath()).
    static ConfigDatabase &instance();

    // The program's start reads dozens of values. While a scope lives, the
    // first failed operation shows its message and every later operation
    // answers its default at once, without opening the file again: a start
    // over a missing, locked or corrupt database shows one message (instead
    // of one per value, each after a minute's wait on a lock) and goes on
    // with defaults. Scopes nest.
    class StartupScope {
    public:
        explicit StartupScope(ConfigDatabase &database);
        ~StartupScope();
        StartupScope(const StartupScope &) = delete;
        StartupScope &operator=(const StartupScope &) = delete;
        // An operation inside the scope failed.
        bool failed() const;

    private:
        ConfigDatabase &m_database;
    };
    struct Gate {
        int scopes = 0;
        bool failed = false;
    };

    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    // The integer of (section, entry); NULL reads as 0; `defaultValue` when
    // there is no row or the read fails.
    int readInt(const QString &section, const QString &entry, int defaultValue) const;
    // Replaces the row (section, entry) with an empty text and `value`.
    bool writeInt(const QString &section, const QString &entry, int value) const;

    // Copies the first min(blob length, capacity) bytes of the blob named
    // `name` into `buffer` and answers true; false (buffer untouched) when
    // there is no such row or the read fails. `copied` receives the number of
    // bytes copied. The section plays no part: blobs are found by name.
    bool readBlob(const QString &section, const QString &name, void *buffer, int64_t capacity,
                  int64_t *copied = nullptr) const;
    // Replaces the blob named `name`; false when the write failed.
    bool writeBlob(const QString &section, const QString &name, const void *bytes, int64_t length) const;

    // Every row of tb_symbol: map["%d%d" of category and index] := code text;
    // a later row with the same key replaces an earlier one. False on error,
    // keeping the rows read so far.
    bool readSymbolRows(QHash<QString, QString> &map) const;
    // Every row of tb_midi: map[key] := note descriptor.
    bool readMidiRows(QHash<QString, QString> &map) const;
    // Appends the font names of tb_fontlist in row order.
    bool readFontList(QStringList &list) const;
    // The stored font list becomes `list`, in its order. Done in one
    // transaction: a failure leaves the previous list in place.
    bool writeFontList(const QStringList &list) const;

private:
    QString m_path;
    mutable Gate m_gate;
};

} // namespace melonta
