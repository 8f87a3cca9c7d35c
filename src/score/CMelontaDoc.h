#pragma once
// One open score: the page model, the notation text, the parts, the
// embedded pictures and the undo history, and the document record that
// score files and undo snapshots carry. Model only; frames and views show
// it and report the messages its file operations return.

#include "document/Archive.h"
#include "document/Box.h"
#include "document/FileVersion.h"
#include "score/ScoreFile.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace melonta {

struct DocumentSnapshot;
class PartList;
class PictureStore;
class ScoreText;
class UndoHistory;

// Version stamps of the document record.
namespace DocumentVersion {
constexpr int32_t Stamped = 20090501; // version, reserved entries and printer fields present
constexpr int32_t PictureStore = 20120601; // picture store after the parts
constexpr int32_t Current = kCurrentFileVersion; // newer files are refused
} // namespace DocumentVersion

// A file written by a newer program: the record cannot be read.
class NewerVersionError : public ArchiveError {
public:
    explicit NewerVersionError(int32_t version);
    int32_t version() const { return m_version; }

private:
    int32_t m_version;
};

class CMelontaDoc final : public QObject {
    Q_OBJECT
public:
    // Kept in the file and written back, never interpreted.
    struct ReservedEntry {
        int32_t int32 = 0;
        int16_t int16 = 0;
        uint8_t uint8 = 0;
        QString string;
        friend bool operator==(const ReservedEntry &, const ReservedEntry &) = default;
    };
    static constexpr int kReservedEntries = 8;

    explicit CMelontaDoc(QObject *parent = nullptr);
    ~CMelontaDoc() override;
    CMelontaDoc(const CMelontaDoc &) = delete;
    CMelontaDoc &operator=(const CMelontaDoc &) = delete;

    ScoreText &text() { return *m_text; }
    const ScoreText &text() const { return *m_text; }
    PartList &parts() { return *m_parts; }
    const PartList &parts() const { return *m_parts; }
    PictureStore &pictures() { return *m_pictures; }
    const PictureStore &pictures() const { return *m_pictures; }
    UndoHistory &undoHistory() { return *m_undo; }
    const UndoHistory &undoHistory() const { return *m_undo; }

    // --- page model ---------------------------------------------------------
    int32_t pageWidth() const { return m_pageWidth; }
    int32_t pageHeight() const { return m_pageHeight; }
    // Left, top, right, bottom margins (not a rectangle).
    Box margins() const { return m_margins; }
    // Sets paper size and margins and derives the text rectangle from them.
    void setPageGeometry(int32_t width, int32_t height, const Box &margins);
    // The text rectangle the page geometry gives: each margin in from the
    // page, which starts at (20, 20).
    static Box textRectangleFor(int32_t width, int32_t height, const Box &margins);

    int16_t paperSize() const { return m_paperSize; }
    int16_t orientation() const { return m_orientation; }
    int16_t paperSource() const { return m_paperSource; }
    void setPrinterSettings(int16_t paperSize, int16_t orientation, int16_t paperSource);

    int32_t pageCount() const { return m_pageCount; }
    void setPageCount(int32_t count) { m_pageCount = count; }

    const std::array<ReservedEntry, kReservedEntries> &reservedEntries() const { return m_reserved; }

    // The version of the record last read from a file (the page width for
    // files without a stamp); the current version for a new document.
    int32_t fileVersion() const { return m_fileVersion; }

    // --- file -----------------------------------------------------------------
    // Reads the score file. On failure the document is left exactly as it
    // was and the result carries the one message to show.
    FileResult openDocument(const QString &path);
    // Writes the score file (version 20160601); the previous file survives
    // a failure. On success the document is no longer modified.
    FileResult saveDocument(const QString &path);
    // Reads a decompressed record as opening a file does ("" names no file).
    FileResult loadRecord(const QByteArray &record, const QString &path = QString());

    QString path() const { return m_path; }

    // The text of the word count message: all cells (the closing line end
    // included), cells other than line ends (13) and spaces, parts, pages.
    QString wordCountReport() const;

    bool isModified() const { return m_modified; }
    void setModified(bool modified);
    // Moves on with every change (each setModified(true)): a save started in
    // the background compares it to tell whether the score changed while
    // its record was being written.
    uint64_t changeStamp() const { return m_changeStamp; }
    // Saving in the background. When the record has been taken the
    // document takes the path and counts as saved; the outcome follows.
    void beginSave(const QString &path);
    // The record taken at `changeStamp` is on disk at `path`: not modified
    // unless the score changed since.
    void saveSucceeded(const QString &path, uint64_t changeStamp);
    // Writing to `path` failed: modified again, and the path it had before
    // the save began when no later save has taken another.
    void saveFailed(const QString &path, const QString &previousPath);
    // Read from a recovery file: the score takes back the path of the file
    // it was edited from ("" for a new score) and is modified.
    void markRecovered(const QString &originalPath);

    // --- record ----------------------------------------------------------------
    // The whole record in the current layout.
    void writeRecord(ArchiveWriter &archive) const;
    QByteArray recordBytes(ArchiveOwner owner) const;
    // Reads a whole record over the document. The record is first read into
    // fresh objects, so on ArchiveError (or NewerVersionError) nothing of the
    // document has changed.
    void readRecord(const QByteArray &record, ArchiveOwner owner);

    // --- undo snapshots (DocumentSnapshot.cpp) -----------------------------------
    // The document as an undo record carries it, sharing with `previous`
    // whatever did not change since that snapshot was taken or restored.
    DocumentSnapshot takeSnapshot(const DocumentSnapshot *previous);
    // Reads a snapshot over the document as readRecord reads an undo record.
    // Throws ArchiveError, leaving the document as it was.
    void restoreSnapshot(const DocumentSnapshot &snapshot);

signals:
    void modifiedChanged(bool modified);

private:
    struct Header;
    static Header readHeader(ArchiveReader &archive);
    void applyHeader(const Header &header, bool fromFile);

    std::unique_ptr<ScoreText> m_text;
    std::unique_ptr<PartList> m_parts;
    std::unique_ptr<PictureStore> m_pictures;
    std::unique_ptr<UndoHistory> m_undo;

    int32_t m_pageWidth = 840;
    int32_t m_pageHeight = 1188;
    Box m_margins{40, 50, 40, 50};
    int16_t m_paperSize = 9; // A4
    int16_t m_orientation = 1; // portrait
    int16_t m_paperSource = 7; // automatic selection
    int32_t m_pageCount = 1;
    std::array<ReservedEntry, kReservedEntries> m_reserved;
    int32_t m_fileVersion = DocumentVersion::Current;
    QString m_path;
    bool m_modified = false;
    uint64_t m_changeStamp = 0;
};

} // namespace melonta
