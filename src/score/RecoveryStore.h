#pragma once
// The recovery files of automatic saving: for every modified score a copy
// of its record (a score file) and a small note naming the score, the file
// it belongs to and when the copy was made, kept in a folder of the user's
// data directory and never beside the user's own file. A normal close
// removes them, so whatever is found at the next start is left by a crash.

#include "score/ScoreFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace melonta {

class CMelontaDoc;

struct RecoveryEntry {
    QString id; // names the pair of files
    QString scorePath; // the user's file ("" for a score never saved)
    QString name; // the name the score's window showed
    QDateTime savedAt; // when the copy was written (UTC)
    QString recordFile; // the copy itself
};

class RecoveryStore {
public:
    explicit RecoveryStore(const QString &folder);
    // "recovery" in the user's data directory.
    static QString defaultFolder();

    QString folder() const { return m_folder; }
    // Creates the folder when it is missing; false when it cannot.
    bool ensureFolder() const;
    // A fresh id for a score that has no recovery files yet.
    static QString newId();
    QString recordFileFor(const QString &id) const;
    QString noteFileFor(const QString &id) const;
    // The note written after the copy: only a complete pair is listed.
    static QByteArray note(const QString &scorePath, const QString &name, const QDateTime &savedAt);

    // Every complete pair, oldest first; notes that cannot be read are
    // skipped (and left on disk).
    QList<RecoveryEntry> entries() const;
    // Reads the copy into `document`, which then carries the user's path
    // and is modified. On failure the document is unchanged.
    static FileResult restore(const RecoveryEntry &entry, CMelontaDoc &document);
    // Removes both files of `id` (nothing when they are gone).
    void remove(const QString &id) const;

private:
    QString m_folder;
};

} // namespace melonta
