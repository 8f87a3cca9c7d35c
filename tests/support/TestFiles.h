#pragma once
// Whole-file reading and writing for tests that prepare or inspect files on
// disk.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace melonta::testing {

// True when the file was created (or emptied) and every byte written.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace melonta::testing
