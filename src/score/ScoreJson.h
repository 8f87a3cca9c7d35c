#pragma once
// The JSON form of a document (melonta --dump, --export OUT.json): the page
// model, every cell with its layout and every part with all record fields,
// and the picture keys with their sizes. Scripts and tests rely on the
// field names, which docs/dump-format.md lists.

#include <QByteArray>

namespace melonta {

class CMelontaDoc;

class ScoreJson {
public:
    // UTF-8 JSON text ending in a newline.
    static QByteArray toJson(const CMelontaDoc &document);
};

} // namespace melonta
