// The JSON form of a document: exact UTF-16 escapes in strings, and every
// documented field with its name and type, filled from the document.
#include "FakeTextServices.h"
#include "ScoreTestHelpers.h"

#include "score/JsonWriter.h"
#include "score/ScoreJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace melonta;
using namespace melonta::testing;

TEST(JsonWriter, escapesControlCharactersAndEverySurrogate)
{
    struct Case {
        QString in;
        QByteArray out;
    };
    const Case cases[] = {
        {QStringLiteral("plain"), "\"plain\""},
        {QStringLiteral("a\"b\\c"), "\"a\\\"b\\\\c\""},
        {QStringLiteral("\r\n\t\b\f"), "\"\\r\\n\\t\\b\\f\""},
        {QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F), "\"\\u0001\\u001F\\u007F\""},
        {QString(QChar(0)), "\"\\u0000\""},
        {QString(QChar(0xD834)), "\"\\uD834\""}, // lone high surrogate
        {QString(QChar(0xDD1E)) + QLatin1Char('x'), "\"\\uDD1Ex\""}, // lone low surrogate
        {QString::fromUcs4(U"\U0001D11E"), "\"\\uD834\\uDD1E\""}, // a pair, unit by unit
        {QStringLiteral("文字"), "\"\xE6\x96\x87\xE5\xAD\x97\""}, // other text as UTF-8
    };
    for (const Case &c : cases)
        EXPECT_EQ(JsonWriter::quoted(c.in), c.out) << c.out.constData();
}

TEST(JsonWriter, floatsStayFloatsAndNonFiniteBecomesNull)
{
    JsonWriter w;
    w.beginArray(true);
    w.value(0.0);
    w.value(2.5);
    w.value(1.0 / 3.0);
    w.value(std::nan(""));
    w.endArray();
    EXPECT_EQ(w.data(), QByteArray("[0.0, 2.5, 0.333333333, null]"));
}

namespace {

void expectFields(const QJsonObject &o, const std::vector<const char *> &names, QJsonValue::Type type)
{
    for (const char *name : names) {
        ASSERT_TRUE(o.contains(QLatin1String(name))) << name;
        EXPECT_EQ(o.value(QLatin1String(name)).type(), type) << name;
    }
}

const std::vector<const char *> kFontFields
    = {"height",     "width",    "escapement",    "orientation",    "weight",  "italic",          "underline",
       "strike_out", "char_set", "out_precision", "clip_precision", "quality", "pitch_and_family"};

} // namespace

TEST(ScoreJson, holdsEveryDocumentedFieldWithTheDocumentsValues)
{
    FakeTextServices services;
    CMelontaDoc doc;
    fillDocument(doc);
    const QByteArray json = ScoreJson::toJson(doc);
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(json, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();

    expectFields(root,
                 {"version", "paper_size", "orientation", "paper_source", "page_width", "page_height", "left_margin",
                  "top_margin", "right_margin", "bottom_margin", "page_count"},
                 QJsonValue::Double);
    EXPECT_EQ(root["version"].toInt(), 20160601);
    EXPECT_EQ(root["orientation"].toInt(), 2);
    EXPECT_EQ(root["top_margin"].toInt(), 50);

    const QJsonArray reserved = root["reserved_entries"].toArray();
    ASSERT_EQ(reserved.size(), 8);
    expectFields(reserved[0].toObject(), {"int32", "int16", "uint8"}, QJsonValue::Double);
    expectFields(reserved[0].toObject(), {"string"}, QJsonValue::String);

    const QJsonObject text = root["text"].toObject();
    expectFields(text,
                 {"reserved", "default_line_spacing_value", "default_line_spacing_preset", "row_count", "page_count",
                  "next_key", "caret", "anchor"},
                 QJsonValue::Double);
    expectFields(text, {"text_rectangle", "margins", "row_heights", "cells"}, QJsonValue::Array);
    EXPECT_EQ(text["text_rectangle"].toArray(), (QJsonArray{60, 70, 820, 1158}));
    EXPECT_EQ(text["row_heights"].toArray().size(), doc.text().rowCount() - 1);

    const QJsonArray cells = text["cells"].toArray();
    ASSERT_EQ(cells.size(), doc.text().cellCount());
    for (int i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject cell = cells[i].toObject();
        const ScoreCell &c = doc.text().cell(i);
        expectFields(cell,
                     {"code_word",
                      "reserved",
                      "colour",
                      "width",
                      "height",
                      "extra_width",
                      "stretched",
                      "column",
                      "row",
                      "page",
                      "key",
                      "line_spacing_preset",
                      "line_spacing_value",
                      "column_spacing_preset",
                      "column_spacing_value",
                      "text_underlines",
                      "channel",
                      "program",
                      "volume",
                      "balance",
                      "tempo",
                      "transpose"},
                     QJsonValue::Double);
        expectFields(cell, {"display_text", "connector_text"}, QJsonValue::String);
        expectFields(cell, {"box", "glyph_box", "legacy_values"}, QJsonValue::Array);
        expectFields(cell["font"].toObject(), kFontFields, QJsonValue::Double);
        EXPECT_EQ(cell["font"].toObject()["face_name"].toString(), c.font.faceName());
        EXPECT_EQ(cell["code_word"].toInteger(), c.codeWord);
        EXPECT_EQ(cell["box"].toArray(), (QJsonArray{c.box.left, c.box.top, c.box.right, c.box.bottom}));
        EXPECT_EQ(cell["transpose"].toInt(), c.transpose);
        EXPECT_EQ(cell["legacy_values"].toArray().size(), 100);
    }
    EXPECT_EQ(cells[2].toObject()["display_text"].toString(), doc.text().cell(2).displayText);
    // The lone surrogate of cell 8 is written as its unit.
    EXPECT_TRUE(json.contains("\"display_text\": \"\\uD834\""));

    const QJsonArray parts = root["parts"].toArray();
    ASSERT_EQ(parts.size(), doc.parts().count());
    for (int i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject part = parts[i].toObject();
        const ScorePart &p = doc.parts().at(i);
        expectFields(part,
                     {"style", "line_colour", "text_colour", "kind", "line_width", "reserved_word", "anchor_mode"},
                     QJsonValue::Double);
        expectFields(part, {"reserved_a", "reserved_b", "text"}, QJsonValue::String);
        expectFields(part["font"].toObject(), kFontFields, QJsonValue::Double);
        EXPECT_EQ(part["kind"].toInt(), p.kind);
        EXPECT_EQ(part["text"].toString(), p.text);
        EXPECT_EQ(part["rect"].toArray(), (QJsonArray{p.rect.left, p.rect.top, p.rect.right, p.rect.bottom}));
        EXPECT_EQ(part["reserved_a"].toString(), QStringLiteral("000000ab000000000000000000000000"));
        EXPECT_EQ(part["reserved_b"].toString().size(), 32);
    }

    const QJsonArray pictures = root["pictures"].toArray();
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[0].toObject()["length"].toInt(), 28);
    EXPECT_EQ(pictures[1].toObject()["key"].toInt(), doc.pictures().entries()[1].key);
}
