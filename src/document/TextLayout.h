#pragma once
// Places the cells of a ScoreText into rows and pages: the distributing pass
// (spreading one-row distributed paragraphs, note connectors), the row pass
// (columns, alignment, wrapping, row heights) and the page pass. Kept apart
// from the text model so the editing code never touches geometry rules. Works
// on cell sizes measured earlier: relayout measures nothing.

#include <cstdint>

namespace melonta {

class ScoreText;
struct ScoreCell;
struct LogFont;

class TextLayout {
public:
    explicit TextLayout(ScoreText &text) : m_text(text) {}
    TextLayout(const TextLayout &) = delete;
    TextLayout &operator=(const TextLayout &) = delete;

    // All three passes, then the caret position.
    void run();

    // Gives a cell its width, height and box size from its display text and
    // font (the font replaced first when one is given).
    static void measure(ScoreCell &cell, const LogFont *font);

    // Space from the top of one row to the top of the next, for a row of
    // height rowHeight, with preset -1 standing for the given defaults.
    static int lineSpacing(int preset, int value, int rowHeight, int defaultPreset, int defaultValue);

private:
    void distribute();
    void distributeParagraph(int first, int lineEnd);
    void placeRows();
    void placePages();
    void placeCaret();

    ScoreText &m_text;
};

} // namespace melonta
