#include "exchange/WizardGlyphs.h"

#include <QRegularExpression>

namespace melonta::exchange {

const std::vector<TimeSignature> &wizardTimeSignatures()
{
    static const std::vector<TimeSignature> list
        = {{2, 2}, {3, 2}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {3, 8}, {6, 8}, {9, 8}, {12, 8}};
    return list;
}

int wizardTimeIndex(const TimeSignature &time)
{
    const auto &list = wizardTimeSignatures();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == time)
            return static_cast<int>(i);
    return -1;
}

LineReading readSignatureLine(const QString &text)
{
    LineReading out;
    const int count = static_cast<int>(wizardTimeSignatures().size());
    // The wizard's glyphs.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == WizardGlyph::Equals && i > 0 && text[i - 1].unicode() == WizardGlyph::One) {
            int alter = 0;
            qsizetype j = i + 1;
            if (j < text.size() && (text[j].unicode() == WizardGlyph::Flat || text[j].unicode() == WizardGlyph::Sharp))
                alter = text[j++].unicode() == WizardGlyph::Flat ? -1 : 1;
            if (j < text.size()) {
                const int letter = text[j].unicode() - WizardGlyph::FirstKeyLetter;
                if (letter >= 0 && letter < 7)
                    out.key = Key{letter, alter};
            }
        }
        const int time = c - WizardGlyph::FirstTimeSignature;
        if (time >= 0 && time < count && !out.time)
            out.time = wizardTimeSignatures()[static_cast<size_t>(time)];
        const int note = c - WizardGlyph::FirstTempoNote;
        if (note >= 0 && note < 4 && i + 1 < text.size() && text[i + 1].unicode() == WizardGlyph::Equals) {
            int value = 0;
            bool any = false;
            for (qsizetype j = i + 2; j < text.size(); ++j) {
                const int digit = text[j].unicode() - WizardGlyph::FirstDigit;
                if (digit < 0 || digit > 9)
                    break;
                value = value * 10 + digit;
                any = true;
                if (value > 10000)
                    break;
            }
            if (any && value > 0)
                out.tempo = TempoMark{note, value};
        }
    }
    // Plain text: "1=F", "1=bB", "1=#F", and a fraction such as "3/4".
    static const QRegularExpression keyText(
        QStringLiteral("1\\s*[=\\x{FF1D}]\\s*([#b\\x{266F}\\x{266D}]?)\\s*([A-Ga-g])"));
    if (!out.key) {
        const QRegularExpressionMatch m = keyText.match(text);
        if (m.hasMatch()) {
            const QString sign = m.captured(1);
            const int alter = sign.isEmpty()                                                   ? 0
                              : (sign == QLatin1String("#") || sign == QString(QChar(0x266F))) ? 1
                                                                                               : -1;
            const int letter = (m.captured(2).toUpper()[0].unicode() - u'C' + 7) % 7;
            out.key = Key{letter, alter};
        }
    }
    static const QRegularExpression timeText(QStringLiteral("(?<![0-9=])(\\d{1,2})\\s*/\\s*(\\d{1,2})(?![0-9])"));
    if (!out.time) {
        const QRegularExpressionMatch m = timeText.match(text);
        if (m.hasMatch()) {
            const int beats = m.captured(1).toInt();
            const int type = m.captured(2).toInt();
            if (beats > 0 && (type == 1 || type == 2 || type == 4 || type == 8 || type == 16 || type == 32))
                out.time = TimeSignature{beats, type};
        }
    }
    return out;
}

} // namespace melonta::exchange
