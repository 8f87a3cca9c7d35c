#include "score/ScoreFile.h"

#include "score/Lzari.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace melonta {
namespace {

QString displayName(const QString &path)
{
    return QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
}

} // namespace

QString ScoreFile::notAScoreFileMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("打开文档失败：“%1”不是有效的简谱文件（%2）。").arg(displayName(path), reason);
}

FileResult ScoreFile::read(const QString &path, QByteArray *record)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileResult::failure(
            QStringLiteral("打开文档失败：无法读取“%1”（%2）。").arg(displayName(path), file.errorString()));
    // Refused before anything is read: no score comes near this size, and
    // reading a huge file whole would only exhaust the memory.
    if (file.size() > kMaxFileBytes)
        return FileResult::failure(notAScoreFileMessage(path, QStringLiteral("文件有 %1 MB，超过简谱文件的上限 %2 MB")
                                                                  .arg(file.size() / (1024 * 1024))
                                                                  .arg(kMaxFileBytes / (1024 * 1024))));
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FileResult::failure(
            QStringLiteral("打开文档失败：无法读取“%1”（%2）。").arg(displayName(path), file.errorString()));
    return decode(contents, path, record);
}

FileResult ScoreFile::decode(const QByteArray &contents, const QString &path, QByteArray *record)
{
    if (contents.size() < 4)
        return FileResult::failure(notAScoreFileMessage(path, QStringLiteral("文件只有 %1 字节").arg(contents.size())));
    try {
        *record = Lzari::unpack(contents);
    } catch (const LzariError &e) {
        QString reason;
        switch (e.kind()) {
        case LzariError::Kind::Truncated:
            reason = QStringLiteral("压缩数据不完整，文件可能已被截断");
            break;
        case LzariError::Kind::LengthMismatch:
        case LzariError::Kind::TooLong:
            reason = QStringLiteral("压缩数据与记录长度不符");
            break;
        }
        return FileResult::failure(notAScoreFileMessage(path, reason));
    }
    return FileResult::success();
}

FileResult ScoreFile::write(const QString &path, const QByteArray &record, std::atomic<qint64> *progress)
{
    QByteArray contents;
    try {
        contents = Lzari::pack(record, progress);
    } catch (const std::bad_alloc &) {
        return FileResult::failure(QStringLiteral("保存文档失败：无法写入“%1”（内存不足）。").arg(displayName(path)));
    }
    return writeContents(path, contents);
}

FileResult ScoreFile::checkFolder(const QString &path)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return FileResult::failure(QStringLiteral("保存文档失败：无法写入“%1”（文件夹“%2”不存在）。")
                                       .arg(displayName(path), folder.filePath()));
    QTemporaryFile probe(folder.filePath() + QStringLiteral("/.melonta-XXXXXX"));
    if (!probe.open())
        return FileResult::failure(
            QStringLiteral("保存文档失败：无法写入“%1”（%2）。").arg(displayName(path), probe.errorString()));
    return FileResult::success();
}

FileResult ScoreFile::writeContents(const QString &path, const QByteArray &contents)
{
    // QSaveFile writes a temporary file beside the target, flushes it to the
    // disk on commit and only then renames it over the target.
    QSaveFile file(path);
    // Never fall back to writing over the target in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return FileResult::failure(
            QStringLiteral("保存文档失败：无法写入“%1”（%2）。").arg(displayName(path), file.errorString()));
    if (file.write(contents) != contents.size() || !file.commit())
        return FileResult::failure(
            QStringLiteral("保存文档失败：无法写入“%1”（%2）。").arg(displayName(path), file.errorString()));
    return FileResult::success();
}

} // namespace melonta
