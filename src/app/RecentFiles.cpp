#include "app/RecentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <memory>

namespace melonta {
namespace {

const char *const kGroup = "Recent File List";

std::unique_ptr<QSettings> openSettings(const QString &file)
{
    if (file.isEmpty())
        return std::make_unique<QSettings>(QStringLiteral("BrelotWorkshop"), QStringLiteral("Melonta"));
    return std::make_unique<QSettings>(file, QSettings::IniFormat);
}

QString normalised(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

RecentFiles::RecentFiles(const QString &settingsFile)
    : m_settingsFile(settingsFile)
{
    load();
}

void RecentFiles::load()
{
    auto settings = openSettings(m_settingsFile);
    settings->beginGroup(QString::fromLatin1(kGroup));
    m_files.clear();
    for (int i = 1; i <= kMaximum; ++i) {
        const QString path = settings->value(QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty() && !m_files.contains(path))
            m_files.append(path);
    }
}

void RecentFiles::store() const
{
    auto settings = openSettings(m_settingsFile);
    settings->beginGroup(QString::fromLatin1(kGroup));
    for (int i = 1; i <= kMaximum; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        if (i <= m_files.size())
            settings->setValue(key, m_files.at(i - 1));
        else
            settings->remove(key);
    }
}

void RecentFiles::add(const QString &path)
{
    const QString file = normalised(path);
    m_files.removeAll(file);
    m_files.prepend(file);
    while (m_files.size() > kMaximum)
        m_files.removeLast();
    store();
}

void RecentFiles::remove(const QString &path)
{
    if (m_files.removeAll(normalised(path)) + m_files.removeAll(path) > 0)
        store();
}

QString RecentFiles::menuText(int index) const
{
    if (index < 0 || index >= m_files.size())
        return {};
    QString shown = QDir::toNativeSeparators(m_files.at(index));
    const QString home = QDir::homePath();
    if (shown.startsWith(home + QLatin1Char('/')))
        shown = QStringLiteral("~") + shown.mid(home.size());
    if (shown.size() > 60)
        shown = QStringLiteral("…") + shown.right(59);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

} // namespace melonta
