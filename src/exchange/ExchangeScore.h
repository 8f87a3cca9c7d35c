#pragma once
// The music both directions of the MusicXML bridge pass through: parts of
// measures of single-voice notes written the jianpu way (scale degree,
// octave dots, accidental sign, length in ticks), plus the key, time, tempo,
// repeats, lyrics and title block. Reading a jianpu score or a MusicXML file
// fills it; writing either form reads it. Keeping the meeting point this
// small is what lets a round trip be checked note by note.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace melonta::exchange {

constexpr int kTicksPerQuarter = 96;

// A major key by its tonic: the letter (0 C .. 6 B) and its alteration in
// semitones. "1=F" is {3, 0}, "1=bB" {6, -1}.
struct Key {
    int letter = 0;
    int alter = 0;

    // Position on the circle of fifths: C 0, G 1, F -1, bB -2, #F 6.
    int fifths() const;
    // The tonic of the major key with `fifths` sharps (negative: flats).
    static Key fromFifths(int fifths);
    // The same sounding tonic spelled within seven sharps or flats.
    Key normalised() const;
    friend bool operator==(const Key &, const Key &) = default;
};

// A pitch as staff notation writes it: step letter (0 C .. 6 B), chromatic
// alteration and octave (4 is the octave from middle C).
struct StaffPitch {
    int step = 0;
    int alter = 0;
    int octave = 4;
    friend bool operator==(const StaffPitch &, const StaffPitch &) = default;
};

// A pitch as jianpu writes it in a key: degree 1..7, octave dots (0 for the
// octave whose "1" is the tonic from middle C up), accidental sign in
// semitones.
struct JianpuPitch {
    int degree = 1;
    int octave = 0;
    int accidental = 0;
    friend bool operator==(const JianpuPitch &, const JianpuPitch &) = default;
};

StaffPitch toStaff(const Key &key, const JianpuPitch &pitch);
JianpuPitch toJianpu(const Key &key, const StaffPitch &pitch);
// Semitones of a staff pitch above C in octave -1 (MIDI numbering).
int semitoneOf(const StaffPitch &pitch);

struct TimeSignature {
    int beats = 4;
    int beatType = 4;
    int measureTicks() const { return beats * kTicksPerQuarter * 4 / (beatType > 0 ? beatType : 4); }
    friend bool operator==(const TimeSignature &, const TimeSignature &) = default;
};

struct Lyric {
    QString text;
    bool continues = false; // the word goes on with the next syllable
};

// Triplet brackets over notes written at their plain value.
enum class TupletMark { None, Start, Inside, Stop };

struct Note {
    bool rest = false;
    JianpuPitch pitch;
    int ticks = 0; // sounding length as jianpu plays it
    bool tieStart = false; // held into the next note (a dash after a bar line)
    bool tieStop = false;
    TupletMark tuplet = TupletMark::None;
    int tempo = 0; // a new tempo starting with this note, quarter notes per minute; 0: none
    std::vector<std::optional<Lyric>> lyrics; // by verse
    friend bool operator==(const Note &a, const Note &b)
    {
        return a.rest == b.rest && (a.rest || a.pitch == b.pitch) && a.ticks == b.ticks && a.tieStart == b.tieStart
               && a.tieStop == b.tieStop;
    }
};

enum class BarStyle { Regular, Double, Final, Dashed, Heavy };

struct Measure {
    std::vector<Note> notes;
    std::optional<TimeSignature> time; // a signature starting here
    std::optional<Key> key; // a key starting here
    bool repeatForward = false;
    bool repeatBackward = false;
    BarStyle endBar = BarStyle::Regular;

    int ticks() const;
};

struct Part {
    QString name;
    int channel = 0; // 0..15
    int program = 0; // General MIDI 0..127
    int volume = 127; // 0..127
    int transpose = 0; // semitones the part sounds above what is written
    std::vector<Measure> measures;
};

// The tempo line of the title block: the note value it counts (0 half,
// 1 quarter, 2 eighth, 3 dotted quarter) and the number.
struct TempoMark {
    int noteValue = 1;
    int perMinute = 120;
};

struct Score {
    QString title;
    QString subtitle;
    QString composer;
    QString lyricist;
    Key key;
    std::optional<TimeSignature> time;
    std::optional<TempoMark> tempoMark;
    std::vector<Part> parts;
    QStringList warnings; // one line each for what could not be carried over
};

} // namespace melonta::exchange
