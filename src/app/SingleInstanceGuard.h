#pragma once
// Lets only one editor run per user: a second start finds the lock file
// "Melonta" in the runtime directory held and tells the user instead of
// opening a second main window on the same settings database.

#include <QString>
#include <memory>

class QLockFile;

namespace melonta {

class SingleInstanceGuard final {
public:
    enum class Result { Acquired, AlreadyRunning, Failed };

    // lockDirectory empty: the user's runtime directory (or the temp
    // directory when the platform has none).
    explicit SingleInstanceGuard(const QString &lockDirectory = {});
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // Takes the lock; kept until this object is destroyed.
    Result acquire();
    QString lockFilePath() const { return m_path; }

    // The message shown for each failed result; empty for Acquired.
    static QString message(Result result, const QString &executableName);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace melonta
