#pragma once
// The compressed MusicXML container (.mxl): a zip archive holding the score
// document, "META-INF/container.xml" naming it, and an uncompressed
// "mimetype" entry first. Reading treats the archive as untrusted: sizes are
// checked before and while inflating, so a small archive cannot expand into
// an unbounded amount of memory.

#include <QByteArray>
#include <QString>

namespace melonta::exchange {

namespace MxlContainer {

constexpr qint64 kMaxArchiveBytes = 32LL * 1024 * 1024;
constexpr qint64 kMaxEntryBytes = 64LL * 1024 * 1024;
constexpr qint64 kMaxEntries = 4096;

// Builds the archive around one score document named `name`.
bool pack(const QByteArray &score, const QString &name, QByteArray *archive, QString *error);

// Finds the score document the container names (or, without a container
// entry, the first MusicXML document at the top level) and inflates it.
bool unpack(const QByteArray &archive, QByteArray *score, QString *error);

// Whether the bytes start like a zip archive.
bool looksLikeZip(const QByteArray &bytes);

} // namespace MxlContainer

} // namespace melonta::exchange
