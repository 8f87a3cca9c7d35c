// The MusicXML reader on arbitrary bytes. An even first byte makes the rest
// a MusicXML document (or an .mxl archive, if it starts like one); an odd
// one packs the rest into an .mxl container first, so the container reading
// and the document reading are both reached. Any input must either be
// refused with a message or read into a score that writes as jianpu and
// exports to MusicXML that reads back with the same parts and measures.
#include "FuzzSupport.h"

#include "exchange/JianpuGlyphs.h"
#include "exchange/JianpuReading.h"
#include "exchange/MusicXmlExport.h"
#include "exchange/MusicXmlImport.h"
#include "exchange/MxlContainer.h"
#include "score/CMelontaDoc.h"

#include <cstdint>
#include <cstdlib>

using namespace melonta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = (fuzzing::installFuzzTextServices(), true);
    (void)installed;
    if (size < 1)
        return 0;
    QByteArray input(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] & 1) {
        QByteArray archive;
        QString error;
        if (!exchange::MxlContainer::pack(input, QStringLiteral("score.musicxml"), &archive, &error))
            std::abort(); // packing never fails on any bytes
        QByteArray inner;
        if (!exchange::MxlContainer::unpack(archive, &inner, &error) || inner != input)
            std::abort();
        input = archive;
    }
    exchange::Score score;
    QString error;
    const int part = 1 + (data[0] >> 1) % 3;
    if (!exchange::readMusicXml(input, part, &score, &error)) {
        if (error.isEmpty() || error.contains(QLatin1Char('\n')))
            std::abort(); // a refusal is one line
        return 0;
    }
    CMelontaDoc doc;
    QStringList warnings;
    exchange::writeJianpu(score, doc, &warnings);

    // What was read exports as MusicXML that reads again.
    const QByteArray xml = exchange::writeMusicXml(score);
    exchange::Score again;
    if (!exchange::readMusicXml(xml, 1, &again, &error) || again.parts.size() != score.parts.size())
        std::abort();
    if (!score.parts.empty() && again.parts.front().measures.size() != score.parts.front().measures.size())
        std::abort();
    return 0;
}
