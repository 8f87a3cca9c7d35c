// make_long_score IN.mlo OUT.mlo PAGES: the notation of IN repeated until
// the score fills PAGES pages, saved as OUT. End-to-end tests use it for
// scores of several pages made from the shipped examples.
#include "app/ProgramServices.h"
#include "document/ScoreText.h"
#include "score/CMelontaDoc.h"

#include <QGuiApplication>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: make_long_score IN.mlo OUT.mlo PAGES\n", stderr);
        return 2;
    }
    const int pages = std::atoi(argv[3]);
    melonta::ProgramServices services(melonta::ProgramServices::Mode::Batch);
    melonta::CMelontaDoc doc;
    if (const melonta::FileResult opened = doc.openDocument(QString::fromLocal8Bit(argv[1])); !opened) {
        std::fprintf(stderr, "make_long_score: %s\n", opened.message.toUtf8().constData());
        return 1;
    }
    melonta::ScoreText &text = doc.text();
    struct Piece {
        uint32_t codeWord;
        melonta::LogFont font;
        uint32_t colour;
    };
    std::vector<Piece> pieces;
    for (int i = 0; i + 1 < text.cellCount(); ++i)
        pieces.push_back({text.cell(i).codeWord, text.cell(i).font, text.cell(i).colour});
    pieces.push_back({13, text.cell(text.cellCount() - 1).font, 0});
    // Whole copies, each shorter than a page: the count stops at PAGES.
    for (int round = 0; round < 1000 && text.pageCount() < pages; ++round)
        for (const Piece &piece : pieces) {
            const int end = text.cellCount() - 1;
            text.setCaretAndAnchor(end, end);
            text.typeCode(piece.codeWord, &piece.font, piece.colour);
        }
    doc.setPageCount(text.pageCount());
    if (doc.pageCount() != pages) {
        std::fprintf(stderr, "make_long_score: the score has %d pages, not %d\n", doc.pageCount(), pages);
        return 1;
    }
    if (const melonta::FileResult saved = doc.saveDocument(QString::fromLocal8Bit(argv[2])); !saved) {
        std::fprintf(stderr, "make_long_score: %s\n", saved.message.toUtf8().constData());
        return 1;
    }
    return 0;
}
