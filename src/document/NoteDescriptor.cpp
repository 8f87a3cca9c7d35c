#include "document/NoteDescriptor.h"

namespace melonta {
namespace {

bool isDegree(char16_t c) { return c >= u'1' && c <= u'7'; }

void applyOctave(char16_t code, int8_t &octave)
{
    switch (code) {
    case u'0':
        octave = 0;
        break;
    case u'A':
        octave = 1;
        break;
    case u'B':
        octave = 2;
        break;
    case u'C':
        octave = 3;
        break;
    case u'a':
        octave = -1;
        break;
    case u'b':
        octave = -2;
        break;
    case u'c':
        octave = -3;
        break;
    default:
        break; // unknown codes leave the octave alone
    }
}

// Ticks and, for the plain note values, the duration index. Codes for
// tuplet-like and long values set the ticks only.
void applyDuration(char16_t code, int32_t &ticks, int32_t &index)
{
    auto set = [&](int32_t t, int32_t i) {
        ticks = t;
        if (i >= 0)
            index = i;
    };
    switch (code) {
    case u'0':
        set(96, 0);
        break;
    case u'1':
    case u'a':
        set(48, 1);
        break;
    case u'2':
    case u'b':
        set(24, 2);
        break;
    case u'3':
    case u'c':
        set(12, 3);
        break;
    case u'4':
    case u'd':
        set(6, 4);
        break;
    case u'5':
    case u'e':
        set(32, 5);
        break;
    case u'6':
    case u'f':
        set(19, -1);
        break;
    case u'7':
    case u'g':
        set(13, -1);
        break;
    case u'A':
        set(192, -1);
        break;
    case u'B':
        set(384, -1);
        break;
    case u'C':
        set(768, -1);
        break;
    case u'D':
        set(1536, -1);
        break;
    case u'F':
        set(0, -1);
        break;
    default:
        break;
    }
}

} // namespace

uint8_t NoteDescriptor::keyOf(char16_t degree, int8_t octave)
{
    static constexpr uint8_t steps[7] = {1, 3, 5, 6, 8, 10, 12};
    const auto base = static_cast<uint8_t>((octave + 5) * 12);
    return static_cast<uint8_t>(base + steps[degree - u'1']);
}

bool NoteDescriptor::apply(QStringView descriptor)
{
    if (descriptor.size() < 3)
        return false;
    const char16_t s = descriptor[0].unicode();
    const char16_t octaveCode = descriptor[1].unicode();
    const char16_t durationCode = descriptor[2].unicode();
    symbol = s;

    if (s == u'0' || isDegree(s)) {
        applyOctave(octaveCode, octave);
        applyDuration(durationCode, duration, durationIndex);
    } else if (s == u'-' || s == u'X' || s == u'x') {
        applyDuration(durationCode, duration, durationIndex);
    } else if (s == u'.') {
        applyDuration(durationCode, duration, durationIndex);
        if (durationIndex > 0)
            --durationIndex; // a dot draws one underline fewer than its value
    } else if (s == u'J' || s == u'L' || s == u'_') {
        applyDuration(durationCode, duration, durationIndex);
        duration = 0;
    } else if (s == u'B' || s == u'b') {
        applyDuration(durationCode, duration, durationIndex);
        duration = 0;
        accidental = -1;
    } else if (s == u'#') {
        applyDuration(durationCode, duration, durationIndex);
        duration = 0;
        accidental = 1;
    }

    // Only rests and scale degrees have a key; other symbols keep the last one.
    if (s == u'0')
        key = 0;
    else if (isDegree(s))
        key = keyOf(s, octave);
    return true;
}

int NoteDescriptor::durationIndexOf(QStringView descriptor)
{
    NoteDescriptor d;
    d.apply(descriptor);
    return d.durationIndex;
}

} // namespace melonta
