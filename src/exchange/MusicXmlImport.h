#pragma once
// Reads MusicXML (score-partwise, plain or in the compressed .mxl
// container) into the exchange form, one part at a time, and turns it into
// a jianpu score. The file is untrusted input: its size, the size of the
// document inside a container and the nesting depth are limited, entity
// declarations are refused and no external document type is ever fetched.
// A malformed file gives one message and no score. What jianpu cannot hold
// (chords, further voices, grace notes, tuplets other than triplets) is
// reduced as documented in docs/musicxml.md, with one warning line each.

#include "exchange/ExchangeScore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace melonta {

class CMelontaDoc;

namespace exchange {

constexpr qint64 kMaxMusicXmlBytes = 32LL * 1024 * 1024;
constexpr int kMaxNesting = 64;
constexpr int kMaxMeasures = 20000;
constexpr int kMaxNotes = 400000;

// The file extensions read as MusicXML (lower case, without the dot).
bool isMusicXmlFile(const QString &path);

// Parses `bytes` (a MusicXML document or an .mxl archive) and keeps part
// number `part` (from 1) of it. On failure *error holds the reason.
bool readMusicXml(const QByteArray &bytes, int part, Score *score, QString *error);

// Reads the file at `path` and writes its part into `document`, which must
// be fresh. *error names the file and the reason on failure.
bool importMusicXml(const QString &path, int part, CMelontaDoc &document, QString *error,
                    QStringList *warnings = nullptr);

// Writes the first part of `score` into a fresh document: the title block
// as the new-score wizard makes it, then rows of notes broken at the bar
// line nearest the text width, each followed by its lyrics rows.
void writeJianpu(const Score &score, CMelontaDoc &document, QStringList *warnings);

} // namespace exchange
} // namespace melonta
