#pragma once
// Places the cells of a ScoreText into rows and pages: the distributing pass
// (spreading one-row distributed paragraphs, note connectors), the row pass
// (columns, alignment, wrapping, row heights) and the page pass. Kept apart
// from the text model so the editing code never touches geometry rules. Works
// on cell sizes measured earlier: relayout measures nothing. A layout after
// an edit starts at the paragraph the edit changed and stops at the first
// later paragraph whose starting state is the one it had before: from there
// on every result would come out as it is.

#include "document/ScoreText.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace melonta {

struct ScoreCell;
struct LogFont;

class TextLayout {
public:
    explicit TextLayout(ScoreText &text)
        : m_text(text)
    {
    }
    TextLayout(const TextLayout &) = delete;
    TextLayout &operator=(const TextLayout &) = delete;

    // All three passes, then the caret position; with `whole` over every
    // cell, otherwise from the first changed paragraph where that gives the
    // same result.
    void run(bool whole);

    // Gives a cell its width, height and box size from its display text and
    // font (the font replaced first when one is given).
    static void measure(ScoreCell &cell, const LogFont *font);

    // Space from the top of one row to the top of the next, for a row of
    // height rowHeight, with preset -1 standing for the given defaults.
    static int lineSpacing(int preset, int value, int rowHeight, int defaultPreset, int defaultValue);

private:
    using Checkpoint = ScoreText::LayoutCheckpoint;

    ScoreText::LayoutBasis currentBasis();
    void startWhole();
    // Takes up the state of the checkpoint at or before the first changed
    // cell; false when the last layout cannot be continued from.
    bool resume(int &start);
    void saveCheckpoint(int cell);
    // At the start of the paragraph at `cell`, after the changed cells: true
    // when the state is the one the previous layout had there, in which case
    // the rest of its checkpoints are taken over.
    bool meetsPreviousLayout(int cell);
    void restoreColumns(const Checkpoint &c, const std::vector<int32_t> &pool);
    // The column arrays agree with those of `c` up to slot `reach`.
    bool sameColumns(const Checkpoint &c, const std::vector<int32_t> &pool, int32_t reach) const;
    void noteAlignReach(int32_t column);

    // One walk over the cells: each paragraph is first prepared (cleared and,
    // when it ends in a distributed line end, distributed), then its cells
    // are placed into rows, and every row is put on its page as soon as it is
    // complete. Doing it while a paragraph is still in the cache keeps a long
    // text's relayout cheap; the results are those of three separate passes.
    int prepareParagraph(int first);
    void distributeParagraph(int first, int lineEnd);
    const QString &connectorForMode(int mode);
    void placeCell(int index);
    void placeLineEnd(ScoreCell &cell, int index, bool alignAbove, bool fixedWidth, int64_t fixed);
    void placeFixed(ScoreCell &cell, int64_t width);
    void recordColumn(int32_t column, int32_t end, int32_t glyphWidth, int32_t stretched);
    void updateRowHeight(const ScoreCell &cell);
    void startRow(const ScoreCell &cell, int index);
    void finishRow(int rowEnd, int next);
    void placeCaret();

    static constexpr int kKeyboardMaps = 5;

    ScoreText &m_text;
    int m_count = 0;
    std::array<QString, kKeyboardMaps> m_connectors;
    std::array<bool, kKeyboardMaps> m_connectorKnown{};

    // Row placement: the pen x (a 32-bit float, like the stored extra
    // widths), row k, column f, and whether the next counted cell starts its
    // row's height afresh.
    float m_x = 0.0f;
    int32_t m_row = 1;
    int32_t m_column = 1;
    bool m_first = false;

    // Page placement: top and bottom limit of the current row's page.
    int64_t m_y = 0;
    int64_t m_pageBottom = 0;
    int64_t m_pageHeight = 0;
    int32_t m_page = 1;
    int m_unplaced = 0; // first cell not yet put on a page
    // The row just put on its page, whose height and top set the spacing
    // before the next row.
    int64_t m_lastRowTop = 0;
    int32_t m_lastRowHeight = 0;
    // The current row's height has not been set in this layout yet.
    bool m_rowFresh = true;

    // Continuing a previous layout: the cells from m_unchangedFrom on are
    // those it laid out (m_shift places further on), and its checkpoints
    // after the one started from.
    int m_unchangedFrom = 0;
    int m_shift = 0;
    std::vector<Checkpoint> m_oldCheckpoints;
    std::vector<int32_t> m_oldColumns;
    // The highest column slot old paragraphs from this one on look at.
    std::vector<int32_t> m_reachFrom;
    size_t m_nextOld = 0;
};

} // namespace melonta
