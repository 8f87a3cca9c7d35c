#pragma once
// The notation of a score as one flowing text of cells, edited through a
// caret and a selection much like a word processor's document. Layout
// (TextLayout.cpp), records (TextRecords.cpp) and drawing (TextRenderer) are
// kept in their own files; this class owns the cells and their invariants:
// never empty, the last cell is a line end, keys are unique.

#include "document/Box.h"
#include "document/ScoreCell.h"
#include "document/TextSnapshot.h"

#include <QByteArray>
#include <QPoint>
#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace melonta {

class ArchiveReader;
class ArchiveWriter;

enum class CaretDirection { Left, Right, Up, Down };

// The input state's smart switch, handed to the operations that regroup.
enum class SmartInput : bool { Off, On };

// Flags of applyFormatToSelection.
namespace FormatFlag {
constexpr uint32_t NotationFace = 0x10; // notation cells: face name
constexpr uint32_t TextFace = 0x1000; // text cells: face name
constexpr uint32_t InputMode = 0x2000; // notation: re-map key; text: underlines
constexpr uint32_t Colour = 0x4000;
constexpr uint32_t Weight = 0x10000;
constexpr uint32_t Italic = 0x20000;
constexpr uint32_t Height = 0x40000;
} // namespace FormatFlag

struct CaretStatus {
    int column = 0;
    int row = 0;
    int pageCount = 1;
    int page = 0;
};

struct SelectionBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int length = 0;
};

class ScoreText {
public:
    // One line end (key 0), caret = anchor = 0, laid out.
    ScoreText();
    ~ScoreText();
    ScoreText(const ScoreText &) = delete;
    ScoreText &operator=(const ScoreText &) = delete;
    // Replaces the whole content, e.g. with one read completely from a record.
    ScoreText &operator=(ScoreText &&) noexcept = default;

    // --- cells -------------------------------------------------------------
    int cellCount() const { return static_cast<int>(m_cells.size()); }
    // A cell handed out for changing counts as changed: the next layout and
    // the next undo snapshot look at it again.
    ScoreCell &cell(int index)
    {
        noteChanged(index);
        return *m_cells[static_cast<size_t>(index)];
    }
    const ScoreCell &cell(int index) const { return *m_cells[static_cast<size_t>(index)]; }
    ScoreCell *findCellByKey(int key);
    // The same lookup for reading, through an index of keys that follows the
    // edits (built once, then brought up to date for the cells changed
    // since), so parts can follow their cells without a walk over the text.
    // Keys are unique within a text.
    const ScoreCell *cellWithKey(int key) const;
    // The page parts hanging on a cell are neither stored nor laid out, so
    // changing them does not count as an edit of the cell.
    void clearAttachedParts(int index);
    void attachPart(int index, ScorePart *part);

    // --- whole-text operations ---------------------------------------------
    void appendLineEnd();
    bool clearAttachedMarks();
    void setLineSpacingOfAll(int preset, int value);

    // --- typing and inserting ----------------------------------------------
    // Inserts a typed code at the caret (replacing the selection), lays the
    // text out and, with smart input on, regroups the notes before the caret.
    int typeCode(uint32_t codeWord, const LogFont *font, uint32_t colour, SmartInput smart = SmartInput::Off);
    // An attached code joins the cell before the caret; at caret 0, where
    // there is none, it is inserted as an ordinary cell.
    void insertCode(uint32_t codeWord, const LogFont *font, uint32_t colour);
    void insertPlainText(const QString &text);
    // Throws ArchiveError, leaving the text unchanged, when `records` holds
    // fewer than `count` records.
    void insertFlatRecords(const QByteArray &records, int count);

    // --- deleting -------------------------------------------------------------
    void deleteBeforeCaret();
    void deleteAtCaret();
    void deleteSelection();
    int keyDelete(int keyCode); // 8 Backspace, 46 Delete

    // --- caret, selection, hit testing ---------------------------------------
    bool moveCaret(CaretDirection direction, bool collapse);
    // To the first cell of the caret's row, or (`end`) to its last cell: the
    // line end of a paragraph's last row, the last cell of a wrapped row.
    bool moveCaretToRowEdge(bool end, bool collapse);
    bool hitTest(int x, int y, bool click);
    void selectAll();
    int selectionLength() const;
    SelectionBounds selectionBounds() const;
    const std::vector<ScoreCell *> &selectedCells();
    QPoint caretPosition() const { return m_caretPosition; }
    int caretRowHeight() const;
    CaretStatus caretStatus() const;
    bool currentFormat(LogFont *font, uint32_t *colour) const;
    int caret() const { return m_caret; }
    int anchor() const { return m_anchor; }
    void setCaretAndAnchor(int caret, int anchor);
    std::pair<int, int> dragRange() const { return m_dragRange; }
    bool isArmed() const { return m_armed != 0; }

    // --- attributes -------------------------------------------------------------
    // InputMode on a notation cell re-maps it through keyboard map `mode`;
    // a map without an entry for the cell's key leaves the cell unchanged.
    bool applyFormatToSelection(const LogFont &argument, uint32_t colour, uint32_t flags, int mode = 0);
    void setLineEndsOfSelection(bool distributed);
    bool caretParagraphIsDistributed() const;

    // --- smart regrouping (SmartRegrouping.cpp) -------------------------------
    // Nothing happens while smart input is off.
    bool smartRegroup(SmartInput smart, bool cycle);
    static int regroupCounter(int groupLength);
    static void resetRegroupCounters(); // for tests

    // --- layout (TextLayout.cpp) -------------------------------------------------
    // Lays the text out again from the first paragraph an edit since the
    // last layout changed, as far as positions change; the result is always
    // the one relayoutWhole gives.
    void relayout();
    // The three passes over every cell.
    void relayoutWhole();
    // Cells the last layout placed: all of them for a whole layout, fewer
    // when it could start at a changed paragraph and stop early.
    int lastLayoutSpan() const { return m_lastLayoutSpan; }
    // The cells whose boxes can meet the document rows from `top` to
    // `bottom` (exclusive), as an index range, found by halving: laid-out
    // rows only go down the pages. Every cell while the text has changed
    // since its last layout.
    std::pair<int, int> cellsInBand(int top, int bottom) const;
    void measureCell(ScoreCell &cell, const LogFont *font = nullptr) const;
    int lineSpacing(int preset, int value, int rowHeight) const;
    int pageCount() const { return m_pageCount; }
    int rowCount() const { return m_rowCount; }
    int rowHeight(int row) const;
    const std::vector<int32_t> &rowHeights() const { return m_rowHeights; }

    // --- geometry set by the document ----------------------------------------------
    Box textRectangle() const { return m_textRect; }
    void setTextRectangle(const Box &rect) { m_textRect = rect; }
    Box margins() const { return m_margins; }
    void setMargins(const Box &margins) { m_margins = margins; }
    int defaultLineSpacingPreset() const { return m_defaultLineSpacingPreset; }
    int defaultLineSpacingValue() const { return m_defaultLineSpacingValue; }
    void setDefaultLineSpacing(int preset, int value);
    int32_t reserved() const { return m_reserved; }
    int nextKey() const { return m_nextKey; }
    void setNextKey(int32_t key) { m_nextKey = key; }

    // --- undo snapshots (TextSnapshot.cpp) ----------------------------------------
    // The stored content of the text as it is now. Cells that did not change
    // since `previous` was taken or restored share its storage.
    TextSnapshot takeSnapshot(const TextSnapshot *previous);
    // Replaces all cells with those of a snapshot as reading an undo record
    // does: keys as stored (the next key never goes back), caret and anchor
    // at the start, laid out again.
    void restoreSnapshot(const TextSnapshot &snapshot);

    // --- records (TextRecords.cpp) -------------------------------------------------
    // Replaces all cells with those of a text record of file version
    // `version`. Malformed or truncated data throws ArchiveError and leaves
    // the text as it was. A shortened cell (font mark other than 223) before
    // any full font keeps the default cell font; a record that lacks its
    // final line end gets one appended.
    void readRecord(ArchiveReader &archive, int32_t version);
    // Always the current layout (20160601).
    void writeRecord(ArchiveWriter &archive) const;
    // Appends the flat 2628-byte records of the half-open selection to
    // `out`; returns their count.
    int toFlatRecords(QByteArray &out) const;

private:
    friend class TextLayout;
    friend class TextRecordReader;

    // Which cells may differ from those at an earlier moment (the last
    // layout, the last snapshot): cells outside the window are the same
    // cells, unchanged and in the same order, as then.
    struct ChangedWindow {
        int unchangedFront = 0;
        int unchangedBack = 0;
        bool everything = true; // nothing to compare with

        void touched(int index, int count)
        {
            unchangedFront = std::min(unchangedFront, index);
            unchangedBack = std::min(unchangedBack, count - 1 - index);
        }
        void inserted(int index, int countBefore)
        {
            unchangedFront = std::min(unchangedFront, index);
            unchangedBack = std::min(unchangedBack, countBefore - index);
        }
        void removed(int first, int end, int countBefore)
        {
            unchangedFront = std::min(unchangedFront, first);
            unchangedBack = std::min(unchangedBack, countBefore - end);
        }
        void reset(int count)
        {
            unchangedFront = unchangedBack = count;
            everything = false;
        }
    };

    void noteChanged(int index)
    {
        const int count = cellCount();
        m_layoutChanges.touched(index, count);
        m_snapshotChanges.touched(index, count);
        m_keyChanges.touched(index, count);
    }
    void forgetKeys(int first, int end);
    void noteChanged(int first, int last); // inclusive
    void noteInserted(int index);
    void noteRemoved(int first, int end);
    void noteReplaced();
    const ScoreCell &at(int index) const { return *m_cells[static_cast<size_t>(index)]; }

    int32_t takeKey();
    std::unique_ptr<ScoreCell> makeInsertedCell(uint32_t codeWord, const LogFont *font, uint32_t colour) const;
    void insertCellAtCaret(std::unique_ptr<ScoreCell> cell);
    void removeCells(int first, int end);
    void setModeOnRange(int mode, int first, int end);

    std::vector<std::unique_ptr<ScoreCell>> m_cells;
    std::vector<ScoreCell *> m_selectionScratch;
    std::vector<int32_t> m_rowHeights;
    std::vector<int32_t> m_columnEnds;
    std::vector<int32_t> m_columnGlyphWidths;
    std::vector<int32_t> m_columnStretched;
    Box m_textRect{40, 40, 700, 900};
    int32_t m_reserved = 0;
    Box m_margins{0, 0, 0, 0};
    int32_t m_defaultLineSpacingPreset = 0;
    int32_t m_defaultLineSpacingValue = 0;
    int32_t m_rowCount = 0;
    int32_t m_caret = -1;
    int32_t m_anchor = -1;
    std::pair<int, int> m_dragRange{0, 0};
    int32_t m_armed = 0;
    QPoint m_caretPosition;
    int32_t m_pageCount = 1;
    int32_t m_nextKey = 0;

    ChangedWindow m_layoutChanges;
    ChangedWindow m_snapshotChanges;
    uint64_t m_snapshotBase = 0; // the snapshot m_snapshotChanges compares with

    // Key index (TextSnapshot.cpp): key to cell, and each indexed cell's key,
    // so an entry goes when its cell goes or takes another key.
    mutable ChangedWindow m_keyChanges;
    mutable std::unordered_map<int32_t, const ScoreCell *> m_cellOfKey;
    mutable std::unordered_map<const ScoreCell *, int32_t> m_keyOfCell;

    // Layout state at the start of each paragraph, kept so the next layout
    // can start again at a changed paragraph and tell where its results
    // meet the previous ones again (TextLayout.cpp).
    struct LayoutCheckpoint {
        int32_t cell = 0; // first cell of the paragraph
        int32_t row = 0;
        int32_t page = 0;
        int32_t previousRowHeight = 0;
        int64_t previousRowTop = 0; // the text's top for the first paragraph
        int64_t pageBottom = 0;
        bool first = false;
        // The highest column slot that cells of the paragraph aligned with
        // the row above looked at (0: none).
        int32_t alignReach = 0;
        uint32_t columns = 0; // offset of the column arrays in m_checkpointColumns
        uint32_t columnCount = 0; // length of each of the three arrays
    };
    // What the last layout depended on besides the cells.
    struct LayoutBasis {
        bool valid = false;
        int cellCount = 0;
        Box textRect;
        Box margins;
        int32_t defaultPreset = 0;
        int32_t defaultValue = 0;
        const void *glyphs = nullptr;
        const void *keyboardMaps = nullptr;
        std::array<QString, 5> connectors;
        bool sameAs(const LayoutBasis &o) const
        {
            return textRect == o.textRect && margins == o.margins && defaultPreset == o.defaultPreset
                   && defaultValue == o.defaultValue && glyphs == o.glyphs && keyboardMaps == o.keyboardMaps
                   && connectors == o.connectors;
        }
    };
    std::vector<LayoutCheckpoint> m_checkpoints;
    std::vector<int32_t> m_checkpointColumns;
    LayoutBasis m_layoutBasis;
    int m_lastLayoutSpan = 0;
    int32_t m_tallestRow = 0;
};

} // namespace melonta
