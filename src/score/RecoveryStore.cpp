#include "score/RecoveryStore.h"

#include "score/CMelontaDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>

namespace melonta {
namespace {

constexpr auto kRecordSuffix = ".mlo";
constexpr auto kNoteSuffix = ".json";
// A note is a few hundred bytes; anything much larger is not one of ours.
constexpr qint64 kMaxNoteBytes = 64 * 1024;

} // namespace

RecoveryStore::RecoveryStore(const QString &folder)
    : m_folder(folder)
{
}

QString RecoveryStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
}

bool RecoveryStore::ensureFolder() const { return QDir().mkpath(m_folder); }

QString RecoveryStore::newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString RecoveryStore::recordFileFor(const QString &id) const
{
    return QDir(m_folder).filePath(id + QLatin1String(kRecordSuffix));
}

QString RecoveryStore::noteFileFor(const QString &id) const
{
    return QDir(m_folder).filePath(id + QLatin1String(kNoteSuffix));
}

QByteArray RecoveryStore::note(const QString &scorePath, const QString &name, const QDateTime &savedAt)
{
    QJsonObject o;
    o.insert(QStringLiteral("path"), scorePath);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("saved"), savedAt.toUTC().toString(Qt::ISODateWithMs));
    return QJsonDocument(o).toJson();
}

QList<RecoveryEntry> RecoveryStore::entries() const
{
    QList<RecoveryEntry> found;
    const QDir dir(m_folder);
    const QStringList notes = dir.entryList({QStringLiteral("*") + QLatin1String(kNoteSuffix)}, QDir::Files);
    for (const QString &noteName : notes) {
        const QString id = QFileInfo(noteName).completeBaseName();
        QFile file(dir.filePath(noteName));
        if (file.size() > kMaxNoteBytes || !file.open(QIODevice::ReadOnly))
            continue;
        const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
        if (!json.isObject() || !QFileInfo::exists(recordFileFor(id)))
            continue;
        const QJsonObject o = json.object();
        RecoveryEntry entry;
        entry.id = id;
        entry.scorePath = o.value(QStringLiteral("path")).toString();
        entry.name = o.value(QStringLiteral("name")).toString();
        entry.savedAt = QDateTime::fromString(o.value(QStringLiteral("saved")).toString(), Qt::ISODateWithMs);
        entry.recordFile = recordFileFor(id);
        if (entry.name.isEmpty())
            entry.name = entry.scorePath.isEmpty() ? id : QFileInfo(entry.scorePath).fileName();
        found.append(entry);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const RecoveryEntry &a, const RecoveryEntry &b) { return a.savedAt < b.savedAt; });
    return found;
}

FileResult RecoveryStore::restore(const RecoveryEntry &entry, CMelontaDoc &document)
{
    if (FileResult r = document.openDocument(entry.recordFile); !r)
        return r;
    document.markRecovered(entry.scorePath);
    return FileResult::success();
}

void RecoveryStore::remove(const QString &id) const
{
    // The note goes first: a copy without its note is never offered.
    QFile::remove(noteFileFor(id));
    QFile::remove(recordFileFor(id));
}

} // namespace melonta
