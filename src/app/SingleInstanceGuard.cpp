#include "app/SingleInstanceGuard.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace melonta {

SingleInstanceGuard::SingleInstanceGuard(const QString &lockDirectory)
{
    QString dir = lockDirectory;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    m_path = QDir(dir).filePath(QStringLiteral("Melonta"));
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

SingleInstanceGuard::Result SingleInstanceGuard::acquire()
{
    if (m_lock && m_lock->isLocked())
        return Result::Acquired;
    m_lock = std::make_unique<QLockFile>(m_path);
    // A lock left by a crashed instance is stale (its process is gone) and
    // QLockFile removes it; a live holder is never taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Result::Acquired;
    const QLockFile::LockError error = m_lock->error();
    m_lock.reset();
    return error == QLockFile::LockFailedError ? Result::AlreadyRunning : Result::Failed;
}

QString SingleInstanceGuard::message(Result result, const QString &executableName)
{
    switch (result) {
    case Result::Acquired:
        return {};
    case Result::AlreadyRunning:
        return QStringLiteral("本程序已经有一个实例在运行~!若不能正常关闭请通过任务管理器将") + executableName
            + QStringLiteral("的任务结束.");
    case Result::Failed:
        break;
    }
    return QStringLiteral("创建互斥对象失败。");
}

} // namespace melonta
