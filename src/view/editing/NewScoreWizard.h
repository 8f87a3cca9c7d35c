#pragma once
// What the new-score wizard asks and what it makes of the answers: the page
// format, the title block of parts (title, subtitle, key and time line,
// tempo line, description, lyricist, composer, page number) and empty rows
// for the notes. The dialog only collects a WizardChoices; everything the
// document receives is computed here, without widgets.

#include "document/LogFont.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <array>

namespace melonta {

class CMelontaDoc;

// The title-block fonts by slot.
namespace WizardFont {
constexpr int Title = 0;
constexpr int Subtitle = 1;
constexpr int Composer = 2;
constexpr int Lyricist = 3;
constexpr int Description = 4;
constexpr int PageNumber = 5;
constexpr int Count = 6;
} // namespace WizardFont

struct WizardChoices {
    static constexpr int kMaxMillimetres = 9999;
    static constexpr int kCustomPaper = 7;
    static constexpr int kNoAccidental = 2;

    QString title = QStringLiteral("歌曲主标题");
    QString subtitle = QStringLiteral("歌曲副标题");
    QString lyricist = QStringLiteral("作词:brelot");
    QString composer = QStringLiteral("作曲:brelot");
    int accidental = 0; // "b", "#", "无"
    int keyNote = 0; // C D E F G A B
    int timeSignature = 2; // "2/4"
    int noteValue = 1; // the tempo's note value
    QString tempo = QStringLiteral("120");
    QString description = QStringLiteral("热烈地");
    int paper = 1; // A4
    bool landscape = false;
    int widthMm = 210;
    int heightMm = 297;
    int leftMm = 20;
    int topMm = 20;
    int rightMm = 20;
    int bottomMm = 20;
    bool pageNumber = true;
    QString pageNumberFormat = QStringLiteral("第 p% 页");

    static const QStringList &accidentals();
    static const QStringList &keyNotes();
    static const QStringList &timeSignatures();
    static const QStringList &papers();
    // The glyph of each tempo note value (shown in the notation font).
    static const std::array<char16_t, 4> &noteValueGlyphs();

    // A listed paper's size in portrait order; an empty size for "自定义".
    static QSize paperSize(int paper);
    // Choosing from the paper list: listed papers set the size in portrait
    // order whatever the orientation; the custom entry keeps what is there.
    void choosePaper(int index);
    // Choosing an orientation turns the size the matching way round.
    void chooseOrientation(bool toLandscape);
};

class NewScoreWizard {
public:
    // Key signature and time: 0x8F0E, 0x8F0F, the accidental, the key note,
    // 0x8F00 and the time signature.
    static QString keyLineText(int accidental, int keyNote, int timeSignature);
    // The note value, 0x8F0F and the tempo with its digits as number glyphs.
    static QString tempoLineText(int noteValue, const QString &tempo);

    // Sets the page format, adds the title block parts and five more line
    // ends, lays the text out and clears the part selection.
    static void apply(CMelontaDoc &document, const WizardChoices &choices,
                      const std::array<LogFont, WizardFont::Count> &fonts);
};

} // namespace melonta
