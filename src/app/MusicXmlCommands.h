#pragma once
// The editor's side of the MusicXML bridge: "导出 MusicXML" asks for a file
// name and writes the active score; opening a .musicxml, .mxl or .xml file
// reads its first part into a new, untitled score, so saving asks for a
// .mlo name and never writes over the staff-notation file.

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace melonta {

class CMelontaDoc;

namespace MusicXmlCommands {

// The extensions the Open dialog offers besides .mlo.
bool isMusicXml(const QString &path);
// The Open dialog's filter: scores, MusicXML, or both.
QString openFilter();

// The score read from `path`, ready for a child frame (modified, with its
// first undo step); null with *error set when the file cannot be read.
std::unique_ptr<CMelontaDoc> importForEditing(const QString &path, QString *error, QStringList *warnings);

// The message listing what the import could not carry over.
QString warningMessage(const QString &path, const QStringList &warnings);

// Asks for a file name (proposed from `title`) and exports `document`.
void exportScore(QWidget *parent, CMelontaDoc &document, const QString &title);

} // namespace MusicXmlCommands
} // namespace melonta
