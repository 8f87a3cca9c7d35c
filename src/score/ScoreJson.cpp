#include "score/ScoreJson.h"

#include "document/ScoreText.h"
#include "parts/PartList.h"
#include "parts/PictureStore.h"
#include "score/CMelontaDoc.h"
#include "score/JsonWriter.h"

namespace melonta {
namespace {

using i64 = int64_t;

void writeBox(JsonWriter &w, const char *name, const Box &b)
{
    w.key(name);
    w.beginArray(true);
    for (int32_t v : {b.left, b.top, b.right, b.bottom})
        w.value(v);
    w.endArray();
}

void writeFont(JsonWriter &w, const LogFont &f)
{
    w.key("font");
    w.beginObject();
    w.field("height", f.height);
    w.field("width", f.width);
    w.field("escapement", f.escapement);
    w.field("orientation", f.orientation);
    w.field("weight", f.weight);
    w.field("italic", i64{f.italic});
    w.field("underline", i64{f.underline});
    w.field("strike_out", i64{f.strikeOut});
    w.field("char_set", i64{f.charSet});
    w.field("out_precision", i64{f.outPrecision});
    w.field("clip_precision", i64{f.clipPrecision});
    w.field("quality", i64{f.quality});
    w.field("pitch_and_family", i64{f.pitchAndFamily});
    w.field("face_name", f.faceName());
    w.endObject();
}

QString hexOf(const std::array<uint8_t, 16> &bytes)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes.data()), 16).toHex());
}

void writeCell(JsonWriter &w, const ScoreCell &c)
{
    w.beginObject();
    w.field("code_word", c.codeWord);
    w.field("display_text", c.displayText);
    writeFont(w, c.font);
    w.field("reserved", c.reserved);
    w.field("colour", c.colour);
    writeBox(w, "box", c.box);
    writeBox(w, "glyph_box", c.glyphBox);
    w.field("width", c.width);
    w.field("height", c.height);
    w.field("extra_width", static_cast<double>(c.extraWidth));
    w.field("stretched", c.stretched);
    w.field("connector_text", c.connectorText);
    w.field("column", c.column);
    w.field("row", c.row);
    w.field("page", c.page);
    w.field("key", c.key);
    w.field("line_spacing_preset", c.lineSpacingPreset);
    w.field("line_spacing_value", c.lineSpacingValue);
    w.field("column_spacing_preset", c.columnSpacingPreset);
    w.field("column_spacing_value", c.columnSpacingValue);
    w.field("text_underlines", c.textUnderlines);
    w.field("channel", i64{c.channel});
    w.field("program", i64{c.program});
    w.field("volume", i64{c.volume});
    w.field("balance", i64{c.balance});
    w.field("tempo", i64{c.tempo});
    w.field("transpose", i64{c.transpose});
    w.key("legacy_values");
    w.beginArray(true);
    for (int32_t v : c.legacyValues)
        w.value(v);
    w.endArray();
    w.endObject();
}

void writeText(JsonWriter &w, const ScoreText &t)
{
    w.key("text");
    w.beginObject();
    writeBox(w, "text_rectangle", t.textRectangle());
    w.field("reserved", t.reserved());
    writeBox(w, "margins", t.margins());
    w.field("default_line_spacing_value", t.defaultLineSpacingValue());
    w.field("default_line_spacing_preset", t.defaultLineSpacingPreset());
    w.field("row_count", t.rowCount());
    w.field("page_count", t.pageCount());
    w.field("next_key", t.nextKey());
    w.field("caret", t.caret());
    w.field("anchor", t.anchor());
    w.key("row_heights");
    w.beginArray(true);
    for (int row = 1; row < t.rowCount(); ++row)
        w.value(t.rowHeight(row));
    w.endArray();
    w.key("cells");
    w.beginArray();
    for (int i = 0; i < t.cellCount(); ++i)
        writeCell(w, t.cell(i));
    w.endArray();
    w.endObject();
}

void writePart(JsonWriter &w, const ScorePart &p)
{
    w.beginObject();
    writeBox(w, "rect", p.rect);
    w.field("style", p.style);
    w.field("line_colour", p.lineColour);
    w.field("text_colour", p.textColour);
    w.field("reserved_a", hexOf(p.reservedA));
    w.field("reserved_b", hexOf(p.reservedB));
    w.field("kind", p.kind);
    writeFont(w, p.font);
    w.field("text", p.text);
    w.field("line_width", p.lineWidth);
    w.field("reserved_word", p.reservedWord);
    w.field("anchor_mode", p.anchorMode);
    w.key("anchor_keys");
    w.beginArray(true);
    for (int32_t key : p.anchorKeys)
        w.value(key);
    w.endArray();
    w.endObject();
}

} // namespace

QByteArray ScoreJson::toJson(const CMelontaDoc &doc)
{
    JsonWriter w;
    w.beginObject();
    w.field("version", doc.fileVersion());
    w.key("reserved_entries");
    w.beginArray();
    for (const auto &e : doc.reservedEntries()) {
        w.beginObject();
        w.field("int32", e.int32);
        w.field("int16", i64{e.int16});
        w.field("uint8", i64{e.uint8});
        w.field("string", e.string);
        w.endObject();
    }
    w.endArray();
    w.field("paper_size", i64{doc.paperSize()});
    w.field("orientation", i64{doc.orientation()});
    w.field("paper_source", i64{doc.paperSource()});
    w.field("page_width", doc.pageWidth());
    w.field("page_height", doc.pageHeight());
    w.field("left_margin", doc.margins().left);
    w.field("top_margin", doc.margins().top);
    w.field("right_margin", doc.margins().right);
    w.field("bottom_margin", doc.margins().bottom);
    w.field("page_count", doc.pageCount());
    writeText(w, doc.text());

    w.key("parts");
    w.beginArray();
    for (int i = 0; i < doc.parts().count(); ++i)
        writePart(w, doc.parts().at(i));
    w.endArray();

    w.key("pictures");
    w.beginArray();
    for (const PictureStore::Entry &e : doc.pictures().entries()) {
        w.beginObject();
        w.field("key", e.key);
        w.field("length", static_cast<i64>(e.bytes.size()));
        w.endObject();
    }
    w.endArray();
    w.endObject();
    QByteArray out = w.takeData();
    out.append('\n');
    return out;
}

} // namespace melonta
