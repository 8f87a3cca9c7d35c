#pragma once
// The four most recently opened or saved scores, newest first, kept in the
// user's settings (organisation "BrelotWorkshop", application "Melonta") so
// the File menu offers them again after a restart.

#include <QString>
#include <QStringList>

class QSettings;

namespace melonta {

class RecentFiles final {
public:
    static constexpr int kMaximum = 4;

    // settingsFile empty: the user's "BrelotWorkshop/Melonta" settings;
    // otherwise an INI file (tests).
    explicit RecentFiles(const QString &settingsFile = {});

    QStringList files() const { return m_files; }
    // Puts the file first (once), drops the oldest beyond four, stores.
    void add(const QString &path);
    void remove(const QString &path);
    // The menu text of entry index: "&1 name" with the path shortened.
    QString menuText(int index) const;

private:
    void load();
    void store() const;

    QString m_settingsFile;
    QStringList m_files;
};

} // namespace melonta
