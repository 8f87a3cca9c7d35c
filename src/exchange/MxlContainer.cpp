#include "exchange/MxlContainer.h"

#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace melonta::exchange::MxlContainer {
namespace {

constexpr auto kMimeType = "application/vnd.recordare.musicxml";
constexpr auto kContainerPath = "META-INF/container.xml";

struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

QString zipMessage(zip_error_t *error) { return QString::fromUtf8(zip_error_strerror(error)); }

// One entry inflated, refusing to go beyond the entry limit whatever the
// archive's directory claims.
bool readEntry(zip_t *archive, zip_int64_t index, QByteArray *out, QString *error)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        *error = QStringLiteral("the compressed file is damaged: %1").arg(QString::fromUtf8(zip_strerror(archive)));
        return false;
    }
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<zip_uint64_t>(kMaxEntryBytes)) {
        *error = QStringLiteral("the score inside the compressed file is larger than %1 MB").arg(kMaxEntryBytes >> 20);
        return false;
    }
    zip_file_t *file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        *error = QStringLiteral("the compressed file is damaged: %1").arg(QString::fromUtf8(zip_strerror(archive)));
        return false;
    }
    out->clear();
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            *error = QStringLiteral("the compressed file is damaged: %1")
                         .arg(QString::fromUtf8(zip_error_strerror(zip_file_get_error(file))));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (out->size() + n > kMaxEntryBytes) {
            *error
                = QStringLiteral("the score inside the compressed file is larger than %1 MB").arg(kMaxEntryBytes >> 20);
            ok = false;
            break;
        }
        out->append(buffer, static_cast<qsizetype>(n));
    }
    zip_fclose(file);
    return ok;
}

// The first rootfile the container names.
QString rootFileOf(const QByteArray &container)
{
    QXmlStreamReader xml(container);
    int depth = 0;
    while (!xml.atEnd() && depth < 32) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            return {}; // containers have no document type; none is read
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (xml.name() == QLatin1String("rootfile"))
                return xml.attributes().value(QLatin1String("full-path")).toString();
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return {};
}

} // namespace

bool looksLikeZip(const QByteArray &bytes) { return bytes.startsWith("PK\x03\x04"); }

bool pack(const QByteArray &score, const QString &name, QByteArray *archiveBytes, QString *error)
{
    const QByteArray mime(kMimeType);
    const QByteArray scoreName = name.toUtf8();
    const QByteArray container = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                   "<container>\n  <rootfiles>\n    <rootfile full-path=\"")
                                 + name.toHtmlEscaped().toUtf8()
                                 + QByteArrayLiteral("\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n"
                                                     "  </rootfiles>\n</container>\n");
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t *memory = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (!memory) {
        *error = QStringLiteral("cannot make the compressed file: %1").arg(zipMessage(&zerror));
        zip_error_fini(&zerror);
        return false;
    }
    zip_t *archive = zip_open_from_source(memory, ZIP_TRUNCATE, &zerror);
    if (!archive) {
        *error = QStringLiteral("cannot make the compressed file: %1").arg(zipMessage(&zerror));
        zip_source_free(memory);
        zip_error_fini(&zerror);
        return false;
    }
    zip_source_keep(memory);
    const auto add = [&](const char *entry, const QByteArray &data, bool stored) {
        zip_source_t *source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        if (!source)
            return false;
        const zip_int64_t index = zip_file_add(archive, entry, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        return zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                        stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0)
               == 0;
    };
    bool ok = add("mimetype", mime, true) && add(kContainerPath, container, false)
              && add(scoreName.constData(), score, false);
    if (!ok) {
        *error = QStringLiteral("cannot make the compressed file: %1").arg(QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
    } else if (zip_close(archive) != 0) {
        *error = QStringLiteral("cannot make the compressed file: %1").arg(QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
        ok = false;
    }
    if (ok) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        ok = zip_source_stat(memory, &stat) == 0 && zip_source_open(memory) == 0;
        if (ok) {
            archiveBytes->resize(static_cast<qsizetype>(stat.size));
            ok = zip_source_read(memory, archiveBytes->data(), stat.size) == static_cast<zip_int64_t>(stat.size);
            zip_source_close(memory);
        }
        if (!ok)
            *error = QStringLiteral("cannot make the compressed file");
    }
    zip_source_free(memory);
    zip_error_fini(&zerror);
    return ok;
}

bool unpack(const QByteArray &bytes, QByteArray *score, QString *error)
{
    if (bytes.size() > kMaxArchiveBytes) {
        *error = QStringLiteral("the compressed file is larger than %1 MB").arg(kMaxArchiveBytes >> 20);
        return false;
    }
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t *source
        = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &zerror);
    if (!source) {
        *error = QStringLiteral("the compressed file cannot be read: %1").arg(zipMessage(&zerror));
        zip_error_fini(&zerror);
        return false;
    }
    Archive archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror));
    if (!archive) {
        *error = QStringLiteral("the file is not a readable compressed MusicXML file: %1").arg(zipMessage(&zerror));
        zip_source_free(source);
        zip_error_fini(&zerror);
        return false;
    }
    zip_error_fini(&zerror);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || count > kMaxEntries) {
        *error = QStringLiteral("the compressed file has too many entries");
        return false;
    }
    QString root;
    const zip_int64_t containerIndex = zip_name_locate(archive.get(), kContainerPath, 0);
    if (containerIndex >= 0) {
        QByteArray container;
        if (!readEntry(archive.get(), containerIndex, &container, error))
            return false;
        root = rootFileOf(container);
    }
    zip_int64_t scoreIndex = -1;
    if (!root.isEmpty())
        scoreIndex = zip_name_locate(archive.get(), root.toUtf8().constData(), 0);
    if (scoreIndex < 0) {
        for (zip_int64_t i = 0; i < count; ++i) {
            const char *entry = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
            if (!entry)
                continue;
            const QString name = QString::fromUtf8(entry);
            if (!name.contains(QLatin1Char('/'))
                && (name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
                    || name.endsWith(QLatin1String(".musicxml"), Qt::CaseInsensitive))) {
                scoreIndex = i;
                break;
            }
        }
    }
    if (scoreIndex < 0) {
        *error = QStringLiteral("the compressed file holds no MusicXML score");
        return false;
    }
    return readEntry(archive.get(), scoreIndex, score, error);
}

} // namespace melonta::exchange::MxlContainer
