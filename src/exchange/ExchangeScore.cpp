#include "exchange/ExchangeScore.h"

namespace melonta::exchange {
namespace {

// Semitones of the letters C D E F G A B above C; the same numbers are the
// degrees of a major scale above its tonic.
constexpr int kLetterSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
// Fifths of the natural letters' major keys.
constexpr int kLetterFifths[7] = {0, 2, 4, -1, 1, 3, 5};

int floorMod(int a, int b) { return ((a % b) + b) % b; }
int floorDiv(int a, int b) { return (a - floorMod(a, b)) / b; }

int tonicSemitone(const Key &key, int octave) { return 12 * octave + kLetterSemitones[key.letter] + key.alter; }

} // namespace

int Key::fifths() const { return kLetterFifths[floorMod(letter, 7)] + 7 * alter; }

Key Key::fromFifths(int fifths)
{
    Key key;
    key.letter = floorMod(4 * fifths, 7);
    const int semitone = floorMod(7 * fifths, 12);
    key.alter = floorMod(semitone - kLetterSemitones[key.letter] + 6, 12) - 6;
    return key;
}

Key Key::normalised() const
{
    int f = fifths();
    while (f > 7)
        f -= 12;
    while (f < -7)
        f += 12;
    return fromFifths(f);
}

StaffPitch toStaff(const Key &key, const JianpuPitch &pitch)
{
    const int degree = floorMod(pitch.degree - 1, 7);
    const int letters = key.letter + degree;
    StaffPitch out;
    out.step = letters % 7;
    out.octave = 4 + pitch.octave + letters / 7;
    const int target = tonicSemitone(key, 4 + pitch.octave) + kLetterSemitones[degree] + pitch.accidental;
    out.alter = target - (12 * out.octave + kLetterSemitones[out.step]);
    return out;
}

JianpuPitch toJianpu(const Key &key, const StaffPitch &pitch)
{
    const int distance = (pitch.octave * 7 + pitch.step) - (4 * 7 + key.letter);
    JianpuPitch out;
    out.degree = floorMod(distance, 7) + 1;
    out.octave = floorDiv(distance, 7);
    const int expected = tonicSemitone(key, 4 + out.octave) + kLetterSemitones[out.degree - 1];
    out.accidental = 12 * pitch.octave + kLetterSemitones[floorMod(pitch.step, 7)] + pitch.alter - expected;
    return out;
}

int semitoneOf(const StaffPitch &pitch) { return 12 * (pitch.octave + 1) + kLetterSemitones[pitch.step] + pitch.alter; }

int Measure::ticks() const
{
    int sum = 0;
    for (const Note &note : notes)
        sum += note.ticks;
    return sum;
}

} // namespace melonta::exchange
