#pragma once
// Writes a score as MusicXML 4.0 (score-partwise): one part per MIDI
// channel the notes use, 96 divisions per quarter note as in the playback
// schedule, pitches spelled from the key line, note values with dots and
// ties, repeats, lyrics, tempo and the title block. ".mxl" files are the
// compressed container around the same document.

#include "exchange/ExchangeScore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace melonta {

class CMelontaDoc;

namespace exchange {

// The MusicXML document of a score.
QByteArray writeMusicXml(const Score &score);

// Reads `document` and writes it to `path` (.musicxml, .xml or .mxl). The
// file is complete or not there at all. Warnings list what MusicXML could
// not take (one line each).
bool exportMusicXml(CMelontaDoc &document, const QString &path, QString *error, QStringList *warnings = nullptr);

// A note length split into written values: each (ticks, type name, dots).
struct WrittenValue {
    int ticks;
    const char *type;
    int dots;
};
std::vector<WrittenValue> writtenValues(int ticks);

} // namespace exchange
} // namespace melonta
