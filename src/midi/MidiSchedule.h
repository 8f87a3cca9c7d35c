#pragma once
// The playback schedule: sixteen lists of timed MIDI actions, one per
// channel, built from the notation cells before any sound is made. The
// builder runs on the user interface thread; the finished MidiSchedule is
// immutable and is all the player thread (and the exporters) ever read.

#include "document/NoteDescriptor.h"

#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

namespace melonta {

// One musical item before scheduling: the fields of a descriptor plus the
// playback attributes of the cell it came from.
struct NoteEvent {
    NoteDescriptor note{.symbol = 0, .octave = 0, .duration = 0, .durationIndex = 0, .accidental = 0, .key = 61};
    uint8_t program = 0;
    uint16_t volume = 0x7F7F; // low byte: note-on velocity
    uint8_t balance = 64; // carried, not performed
    uint8_t tempo = 120; // quarter notes per minute; 0 means 120
    int8_t transpose = 0;
    uint8_t channel = 0;
    int cell = -1; // index of the source cell in the text, -1 for none

    // Reads a descriptor over the note fields (see NoteDescriptor::apply).
    bool parse(QStringView descriptor) { return note.apply(descriptor); }
};

// Kinds of TimedEvent.
namespace MidiKind {
constexpr uint8_t NoteOn = 1; // value: key
constexpr uint8_t NoteOff = 2; // silences the whole channel
constexpr uint8_t Volume = 3; // value: volume word
constexpr uint8_t Tempo = 4; // information only
constexpr uint8_t Program = 5;
constexpr uint8_t Accidental = 6; // signed semitones for the next note on; 0 clears
constexpr uint8_t Transpose = 7; // signed semitones
constexpr uint8_t Length = 8; // information only: ticks
constexpr uint8_t Extension = 9; // information only: a dot or dash
} // namespace MidiKind

struct TimedEvent {
    uint32_t time = 0; // 0.1 ms from the start of playback
    uint8_t kind = 0;
    int32_t value = 0;
    int cell = -1; // source cell index, -1 for none
    friend bool operator==(const TimedEvent &, const TimedEvent &) = default;
};

constexpr int kMidiChannels = 16;
constexpr uint32_t kUnitsPerMinute = 600000; // 0.1 ms units

// The finished lists. Each list is in time order.
struct MidiSchedule {
    std::array<std::vector<TimedEvent>, kMidiChannels> channels;

    // The largest time among the last events of the lists.
    uint32_t totalTime() const;
    // JSON: {"channels": [[[time, kind, value, cell], ...] x 16], "total": T}.
    QByteArray toJson() const;
};

// Appends NoteEvents to the channel lists: repeat handling ("<" and ">"),
// tempo segments and the emission order of each event's actions.
class ScheduleBuilder {
public:
    ScheduleBuilder() { reset(); }

    // Clears every channel's state, list and repeat buffer.
    void reset();
    // With repeat handling; events on channel 16 or above are dropped.
    void add(const NoteEvent &event);
    // Without repeat handling.
    void schedule(const NoteEvent &event);
    // Schedules the closing rest of every channel and hands over the lists;
    // the builder is reset afterwards.
    MidiSchedule finish();

    const std::vector<TimedEvent> &list(int channel) const { return m_channels[static_cast<size_t>(channel)].events; }

private:
    struct Channel {
        uint8_t tempo = 0; // 0: not yet set
        uint32_t ticks = 0; // since the last tempo change
        uint32_t segmentStart = 0;
        uint32_t segmentTime = 0;
        int32_t lastDuration = 0;
        uint16_t lastVolume = 0;
        int8_t lastTranspose = 0;
        uint8_t lastProgram = 0;
        int32_t pendingAccidental = 0;
        std::vector<TimedEvent> events;
        std::vector<NoteEvent> repeatBuffer;
    };
    std::array<Channel, kMidiChannels> m_channels;
};

// Time of `ticks` at `tempo` quarter notes per minute, in 0.1 ms, truncated.
uint32_t ticksToUnits(uint64_t ticks, unsigned tempo);

} // namespace melonta
