// Pastes arbitrary element blocks into a small score. An even first byte
// makes the rest the whole block; an odd one patches a valid block (three
// cells, two parts) with (offset, byte) pairs, which reaches the checks of
// every record field far more often than random sizes do. A refused block
// must leave the document's record exactly as it was and show one message;
// an accepted one must lay out, write and read back.
#include "FuzzSupport.h"

#include "document/Archive.h"
#include "document/ScoreText.h"
#include "document/UserMessages.h"
#include "input/InputState.h"
#include "parts/PartList.h"
#include "score/CMelontaDoc.h"
#include "view/editing/EditCommands.h"
#include "view/editing/ElementClipboard.h"
#include "view/editing/ScoreEditor.h"

#include <cstdint>
#include <cstdlib>

using namespace melonta;

namespace {

class CountingSink final : public MessageSink {
public:
    void showMessage(const QString &) override { ++count; }
    int count = 0;
};

CountingSink g_sink;

// A score with a few cells and two selected parts, and its editor.
struct SmallScore {
    CMelontaDoc document;
    InputState input;
    ScoreEditor editor{document, input};
    EditCommands commands{editor};

    SmallScore()
    {
        editor.start();
        for (uint32_t code : {0x31u, 0x32u, 13u, 0x33u})
            editor.typeCharacter(code);
        ScorePart title = ScorePart::create(958);
        title.rect = {100, 100, 300, 160};
        document.parts().add(title);
        ScorePart slur = ScorePart::create(955);
        slur.rect = {120, 200, 180, 230};
        document.parts().add(slur);
        document.parts().select(document.parts().at(0));
        document.text().setCaretAndAnchor(0, 3);
    }
};

const QByteArray &validBlock()
{
    static const QByteArray block = [] {
        SmallScore score;
        return score.commands.copy();
    }();
    return block;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::installFuzzTextServices();
    UserMessages::setSink(&g_sink);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    QByteArray block;
    if ((data[0] & 1) == 0) {
        block = QByteArray(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    } else {
        block = validBlock();
        for (size_t i = 1; i + 2 < size; i += 3) {
            const qsizetype at = ((data[i] << 8) | data[i + 1]) * 5 % block.size();
            block[at] = static_cast<char>(data[i + 2]);
        }
    }

    SmallScore score;
    score.document.text().setCaretAndAnchor(1, 1);
    const QByteArray before = score.document.recordBytes(ArchiveOwner::NoDocument);
    const int messages = g_sink.count;
    const bool accepted = ElementClipboard::read(block).has_value();
    const bool pasted = score.commands.paste(ClipboardOffer{block, std::nullopt});
    if (accepted != pasted)
        std::abort();
    if (!pasted) {
        if (g_sink.count != messages + 1 || score.document.recordBytes(ArchiveOwner::NoDocument) != before)
            std::abort(); // a refused block changed the document or was not reported
        return 0;
    }
    // An accepted block leaves a document that saves and reads back (parts
    // are read unselected, so the selection goes first).
    score.document.parts().clearSelection();
    const QByteArray after = score.document.recordBytes(ArchiveOwner::NoDocument);
    CMelontaDoc again;
    again.readRecord(after, ArchiveOwner::NoDocument);
    if (again.recordBytes(ArchiveOwner::NoDocument) != after)
        std::abort();
    score.commands.selectAll();
    score.commands.cut();
    return 0;
}
