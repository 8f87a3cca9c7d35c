#pragma once
// Scores of a chosen number of pages for the output tests: rows of
// notation codes typed until the layout runs onto the last page, drawn with
// the generated notation font.

#include "document/ScoreText.h"
#include "score/CMelontaDoc.h"

#include <QFontDatabase>
#include <memory>

namespace melonta::test {

inline bool notationFontLoaded()
{
    static const int id = QFontDatabase::addApplicationFont(QStringLiteral(MELONTA_GENERATED_DATA_DIR "/Melonta.ttf"));
    return id >= 0;
}

// Every page, the last one included, ends with a row of notes.
inline std::unique_ptr<CMelontaDoc> scoreOfPages(int pages)
{
    notationFontLoaded();
    auto doc = std::make_unique<CMelontaDoc>();
    ScoreText &text = doc->text();
    for (int row = 0; row < 5000 && (row == 0 || text.pageCount() < pages); ++row) {
        if (row > 0)
            text.typeCode(13, nullptr, 0);
        for (uint32_t code : {0x4E01u, 0x4E02u, 0x4E03u})
            text.typeCode(code, nullptr, 0);
    }
    doc->setPageCount(text.pageCount());
    return doc;
}

} // namespace melonta::test
