// Feeds arbitrary bytes as "unicode.ini" content to the attached-code parser
// and checks its basic promises: it never fails, gives at least one code, and
// never more codes than there are commas plus one.
#include "document/GlyphTables.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString content = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<uint32_t> codes = melonta::parseAttachedCodes(content);
    if (codes.isEmpty() || codes.size() > content.count(u',') + 1)
        std::abort();
    melonta::GlyphTables tables;
    tables.setAttachedCodes(codes);
    tables.addSymbolRow(1, 1, content);
    (void)tables.symbolCode(0, 0);
    return 0;
}
