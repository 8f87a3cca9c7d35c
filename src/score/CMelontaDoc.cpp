#include "score/CMelontaDoc.h"

#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "parts/PartList.h"
#include "parts/PictureStore.h"
#include "score/UndoHistory.h"

#include <algorithm>

namespace melonta {

NewerVersionError::NewerVersionError(int32_t version)
    : ArchiveError("record of version " + std::to_string(version) + " is newer than "
                   + std::to_string(DocumentVersion::Current))
    , m_version(version)
{
}

// The fields of the record in front of the text.
struct CMelontaDoc::Header {
    int32_t version = DocumentVersion::Current;
    bool stamped = false;
    std::array<ReservedEntry, kReservedEntries> reserved;
    int16_t paperSize = 9;
    int16_t orientation = 1;
    int16_t paperSource = 7;
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    Box margins;
};

CMelontaDoc::CMelontaDoc(QObject *parent)
    : QObject(parent)
    , m_text(std::make_unique<ScoreText>())
    , m_parts(std::make_unique<PartList>())
    , m_pictures(std::make_unique<PictureStore>())
{
    m_undo = std::make_unique<UndoHistory>(*this);
    setPageGeometry(m_pageWidth, m_pageHeight, m_margins);
    const TextSettings &settings = TextServices::settings();
    m_text->setDefaultLineSpacing(settings.lineSpacingPreset(), settings.lineSpacingValue());
    // Laid out in the page's text rectangle, as a new score is shown.
    m_text->relayout();
}

CMelontaDoc::~CMelontaDoc() = default;

Box CMelontaDoc::textRectangleFor(int32_t width, int32_t height, const Box &margins)
{
    return {margins.left + 20, margins.top + 20, width - margins.right + 20, height - margins.bottom + 20};
}

void CMelontaDoc::setPageGeometry(int32_t width, int32_t height, const Box &margins)
{
    m_pageWidth = width;
    m_pageHeight = height;
    m_margins = margins;
    m_text->setTextRectangle(textRectangleFor(width, height, margins));
    m_text->setMargins(margins);
}

void CMelontaDoc::setPrinterSettings(int16_t paperSize, int16_t orientation, int16_t paperSource)
{
    m_paperSize = paperSize;
    m_orientation = orientation;
    m_paperSource = paperSource;
}

void CMelontaDoc::setModified(bool modified)
{
    if (modified)
        ++m_changeStamp;
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

// --- record -------------------------------------------------------------------

void CMelontaDoc::writeRecord(ArchiveWriter &archive) const
{
    archive.writeInt32(DocumentVersion::Current);
    for (const ReservedEntry &entry : m_reserved) {
        archive.writeInt32(entry.int32);
        archive.writeInt16(entry.int16);
        archive.writeUInt8(entry.uint8);
        archive.writeString(entry.string);
    }
    archive.writeInt16(m_paperSize);
    archive.writeInt16(m_orientation);
    archive.writeInt16(m_paperSource);
    archive.writeInt32(m_pageWidth);
    archive.writeInt32(m_pageHeight);
    archive.writeBox(m_margins);
    m_text->writeRecord(archive);
    m_parts->writeRecord(archive);
    m_pictures->writeRecord(archive, *m_parts);
}

QByteArray CMelontaDoc::recordBytes(ArchiveOwner owner) const
{
    ArchiveWriter archive(owner);
    writeRecord(archive);
    return archive.takeData();
}

CMelontaDoc::Header CMelontaDoc::readHeader(ArchiveReader &archive)
{
    Header h;
    // Files from before version stamps begin with the page width, which is
    // then taken as the version and selects every older layout.
    const int32_t first = archive.peekInt32();
    if (first > DocumentVersion::Current)
        throw NewerVersionError(first);
    h.version = first;
    if (first >= DocumentVersion::Stamped) {
        h.stamped = true;
        archive.readInt32();
        for (ReservedEntry &entry : h.reserved) {
            entry.int32 = archive.readInt32();
            entry.int16 = archive.readInt16();
            entry.uint8 = archive.readUInt8();
            entry.string = archive.readString();
        }
        h.paperSize = archive.readInt16();
        h.orientation = archive.readInt16();
        h.paperSource = archive.readInt16();
    }
    h.pageWidth = archive.readInt32();
    h.pageHeight = archive.readInt32();
    h.margins = archive.readBox();
    return h;
}

void CMelontaDoc::applyHeader(const Header &h, bool fromFile)
{
    m_reserved = h.reserved;
    m_paperSize = h.paperSize;
    m_orientation = h.orientation;
    m_paperSource = h.paperSource;
    // The text record carries its own text rectangle and margins, so the
    // page geometry is not derived into the text again here.
    m_pageWidth = h.pageWidth;
    m_pageHeight = h.pageHeight;
    m_margins = h.margins;
    if (fromFile)
        m_fileVersion = h.version;
}

void CMelontaDoc::readRecord(const QByteArray &record, ArchiveOwner owner)
{
    const bool fromFile = owner == ArchiveOwner::Document;
    ArchiveReader archive(record, owner);
    const Header h = readHeader(archive);

    // Text and parts are read into fresh objects and taken over only when
    // the whole record has been read, so any error leaves the document as
    // it was. The picture store comes last and its reader already keeps the
    // store unchanged on error.
    ScoreText text;
    // Records from before version stamps carry no default line spacing: the
    // text keeps the defaults it has, as when it is read in place (a new
    // document's come from the settings).
    text.setDefaultLineSpacing(m_text->defaultLineSpacingPreset(), m_text->defaultLineSpacingValue());
    // A snapshot restored over the live text keeps its key counter, so keys
    // of cells the restore removes are never handed out again (a part may
    // still name one). A file renumbers its cells and sets the counter.
    if (!fromFile)
        text.setNextKey(m_text->nextKey());
    text.readRecord(archive, h.version);
    PartList parts;
    parts.readRecord(archive, h.version);
    // Anchors are not in the record: a part read over an existing one goes
    // on following the same cells, as when the list is read in place.
    for (int i = 0; i < std::min(parts.count(), m_parts->count()); ++i) {
        parts.at(i).anchorKeys = m_parts->at(i).anchorKeys;
        parts.at(i).anchorRects = m_parts->at(i).anchorRects;
    }
    if (h.version >= DocumentVersion::PictureStore)
        m_pictures->readRecord(archive);
    else if (fromFile)
        m_pictures->clear(); // such files have no pictures

    // Moved into the existing objects, which views refer to.
    *m_text = std::move(text);
    *m_parts = std::move(parts);
    applyHeader(h, fromFile);
}

QString CMelontaDoc::wordCountReport() const
{
    int visible = 0;
    for (int i = 0; i < m_text->cellCount(); ++i) {
        const uint16_t glyph = m_text->cell(i).glyph();
        if (glyph != GlyphCode::LineEnd && glyph != GlyphCode::Space)
            ++visible;
    }
    return QStringLiteral("----------统计结果----------\r\n\r\n"
                          "字符数(所有)：\t\t%1\t\t\r\n"
                          "字符数(不计回车空格)：\t%2\t\t\r\n"
                          "部件数(所有)：\t\t%3\r\n"
                          "简谱页数：\t\t%4")
        .arg(m_text->cellCount())
        .arg(visible)
        .arg(m_parts->count())
        .arg(m_pageCount);
}

// --- file ------------------------------------------------------------------------

FileResult CMelontaDoc::openDocument(const QString &path)
{
    TextServices::fonts().forgetReported();
    QByteArray record;
    if (FileResult r = ScoreFile::read(path, &record); !r)
        return r;
    if (FileResult r = loadRecord(record, path); !r)
        return r;
    m_path = path;
    return FileResult::success();
}

FileResult CMelontaDoc::loadRecord(const QByteArray &record, const QString &path)
{
    try {
        if (record.isEmpty()) {
            // A stored length of 0: the document as newly made. Its objects
            // are taken over as they are, not read through a record, which
            // would renumber the keys of a file.
            CMelontaDoc fresh;
            Header h;
            h.reserved = fresh.m_reserved;
            h.paperSize = fresh.m_paperSize;
            h.orientation = fresh.m_orientation;
            h.paperSource = fresh.m_paperSource;
            h.pageWidth = fresh.m_pageWidth;
            h.pageHeight = fresh.m_pageHeight;
            h.margins = fresh.m_margins;
            *m_text = std::move(*fresh.m_text);
            *m_parts = std::move(*fresh.m_parts);
            m_pictures->clear();
            applyHeader(h, true);
        } else {
            readRecord(record, ArchiveOwner::Document);
        }
    } catch (const NewerVersionError &) {
        return FileResult::failure(QStringLiteral("此文档由更高版本的软件创建,请将软件升级后再执行操作~!"));
    } catch (const ArchiveError &e) {
        return FileResult::failure(ScoreFile::notAScoreFileMessage(
            path, QStringLiteral("文档记录不完整或已损坏：%1").arg(QString::fromStdString(e.what()))));
    } catch (const std::bad_alloc &) {
        return FileResult::failure(ScoreFile::notAScoreFileMessage(path, QStringLiteral("内存不足")));
    }
    m_pageCount = m_text->pageCount();
    setModified(false);
    return FileResult::success();
}

void CMelontaDoc::beginSave(const QString &path)
{
    m_path = path;
    setModified(false);
}

void CMelontaDoc::saveSucceeded(const QString &path, uint64_t changeStamp)
{
    m_path = path;
    if (changeStamp == m_changeStamp)
        setModified(false);
}

void CMelontaDoc::saveFailed(const QString &path, const QString &previousPath)
{
    if (m_path == path)
        m_path = previousPath;
    setModified(true);
}

void CMelontaDoc::markRecovered(const QString &originalPath)
{
    m_path = originalPath;
    setModified(true);
}

FileResult CMelontaDoc::saveDocument(const QString &path)
{
    FileResult r = ScoreFile::write(path, recordBytes(ArchiveOwner::Document));
    if (r) {
        m_path = path;
        setModified(false);
    }
    return r;
}

} // namespace melonta
