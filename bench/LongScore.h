#pragma once
// The long score of the document benchmarks: about 62,600 cells on 100 A4
// pages (rows of 30 notes, a row of lyrics every tenth row), two parts per
// page and a picture, as a choir book or an instrument method runs.

#include "document/ScoreText.h"
#include "parts/PartList.h"
#include "parts/PictureStore.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"

namespace melonta::bench {

// Rows of 30 notes ended by a line end, with a text row every tenth row,
// until the text fills `pages` pages; then 2 parts per page and a picture.
inline void fillLongScore(CMelontaDoc &doc, int pages)
{
    ScoreText &text = doc.text();
    LogFont song;
    song.height = -40;
    song.weight = 400;
    song.setFaceName(QStringLiteral("宋体"));
    int row = 0;
    while (text.pageCount() < pages) {
        for (int block = 0; block < 20; ++block, ++row) {
            if (row % 10 == 9) {
                for (QChar c : QStringLiteral("第一段歌词在这一行 lyrics line"))
                    text.insertCode(c.unicode(), &song, 0);
            } else {
                for (int i = 0; i < 30; ++i)
                    text.insertCode(0x9000u + static_cast<uint32_t>((row + i) % 40), nullptr, 0);
            }
            text.insertCode(GlyphCode::LineEnd, nullptr, 0);
        }
        text.relayout();
    }
    const int32_t picture = doc.pictures().addBytes(QByteArray(20000, '\x5A'));
    for (int page = 0; page < pages; ++page) {
        ScorePart slur = ScorePart::create(955);
        slur.rect = Box{100, 40 + page * 1188 + 200, 300, 40 + page * 1188 + 240};
        doc.parts().add(slur);
        ScorePart title = ScorePart::create(958);
        title.rect = Box{300, 40 + page * 1188 + 60, 500, 40 + page * 1188 + 100};
        doc.parts().add(title);
    }
    ScorePart image = ScorePart::create(959);
    image.setPictureKey(picture);
    doc.parts().add(image);
    doc.parts().clearSelection();
    doc.setPageCount(text.pageCount());
}

} // namespace melonta::bench
