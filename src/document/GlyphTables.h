#pragma once
// What the program knows about glyph codes beyond the fonts: the note
// descriptor playback reads for a notation glyph, the symbols of the palette
// by category and position, and the attached codes that join the cell before
// them. The rows come from the database and "unicode.ini" (the loader in
// app/ feeds them in); this class holds them and answers the lookups.

#include "document/TextServices.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>

namespace melonta {

// Converts "unicode.ini" content into the attached codes: comma-separated
// pieces, each read as base 16 (leading white space skipped, optional "0x",
// stops at the first non-digit, no digits gives 0). The piece after the last
// comma counts only when it is not empty, so empty content gives {0}.
QList<uint32_t> parseAttachedCodes(const QString &content);

// Reads a UTF-8 "unicode.ini"; a missing or unreadable file counts as empty.
QList<uint32_t> readAttachedCodesFile(const QString &path);

// Base-16 conversion of one piece, as described above.
uint32_t parseHexPiece(const QString &piece);

class GlyphTables final : public GlyphLookup {
public:
    // "$%X": "$" and the code in upper-case hexadecimal without leading zeros.
    static QString descriptorKey(uint32_t glyphCode);
    // "%d%d" of category and index as counted from 1.
    static QString symbolKey(int category, int index);

    // The maps the database rows are read into.
    QHash<QString, QString> &descriptorMap() { return m_descriptors; }
    const QHash<QString, QString> &descriptorMap() const { return m_descriptors; }
    QHash<QString, QString> &symbolMap() { return m_symbols; }
    const QHash<QString, QString> &symbolMap() const { return m_symbols; }

    // Adds one tb_symbol row (category and index counted from 1); a later row
    // with the same key replaces an earlier one.
    void addSymbolRow(int category, int index, const QString &code);
    void addDescriptorRow(const QString &key, const QString &descriptor);
    void setAttachedCodes(const QList<uint32_t> &codes);
    const QList<uint32_t> &attachedCodes() const { return m_attachedList; }
    void clear();

    // The note descriptor of a glyph code; empty when there is none.
    QString noteDescriptor(uint16_t glyphCode) const override;
    // The symbol at (category, index), both counted from 0: the stored
    // hexadecimal code, 0 when absent or unreadable.
    uint32_t symbolCode(int category, int index) const;
    bool isAttached(uint32_t glyphCode) const override;

private:
    QHash<QString, QString> m_descriptors;
    QHash<QString, QString> m_symbols;
    QList<uint32_t> m_attachedList;
    QSet<uint32_t> m_attached;
};

} // namespace melonta
