#pragma once
// A small temporary "melonta.db" with the shipped table layout, and a sink
// that records the messages shown to the user, for the database and
// settings tests.

#include "app/CppSQLite3.h"
#include "document/UserMessages.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace melonta::testing {

inline const char *settingsSchema()
{
    return "create table tb_config(strSection text, strEntry text, strValue text, nValue integer,"
           " unique(strSection, strEntry) on conflict replace);"
           "create table tb_hexfile(strFileName text unique on conflict replace, data blob);"
           "create table tb_symbol(nCategory integer, nIndex integer, strCode text);"
           "create table tb_midi(strKey text unique on conflict replace, strDescriptor text);"
           "create table tb_fontlist(strFontName text);";
}

class RecordingSink final : public MessageSink {
public:
    RecordingSink() { UserMessages::setSink(this); }
    ~RecordingSink() override { UserMessages::setSink(nullptr); }
    void showMessage(const QString &text) override { messages.append(text); }
    int count(const QString &text) const { return int(messages.count(text)); }
    QStringList messages;
};

// A temporary folder holding melonta.db with empty tables.
class TempSettingsDatabase {
public:
    TempSettingsDatabase()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("melonta.db"));
        // An empty file is an empty SQLite database.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            ADD_FAILURE() << "cannot create " << path.toStdString();
        file.close();
        for (const QString &statement : QString::fromLatin1(settingsSchema()).split(u';', Qt::SkipEmptyParts))
            run(statement);
    }

    // Runs one statement on the database (for setting rows up in tests).
    void run(const QString &sql) const
    {
        CppSQLite3DB db;
        db.open(path);
        db.runStatement(sql);
    }

    int64_t count(const QString &sqlCount) const
    {
        CppSQLite3DB db;
        db.open(path);
        CppSQLite3Query query = db.runQuery(sqlCount);
        return query.atEnd() ? -1 : query.intColumn(0, -1);
    }

    QByteArray blob(const QString &name) const
    {
        CppSQLite3DB db;
        db.open(path);
        CppSQLite3Statement statement = db.prepare(QStringLiteral("select data from tb_hexfile where strFileName=?1"));
        statement.bindText(1, name);
        CppSQLite3Query query = statement.runQuery();
        return query.atEnd() ? QByteArray() : query.bytesColumn(0);
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace melonta::testing
