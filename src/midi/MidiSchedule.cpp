/*
 * Turns note events into per-channel lists of timed MIDI actions and reports on the finished
 * lists. ScheduleBuilder keeps running state for each channel: tempo segment, ticks, last volume,
 * transpose and program, a pending accidental and a repeat buffer. schedule stamps one event's
 * actions with the channel's current time and then advances that time by the event's duration. add
 * wraps schedule with the repeat marks, and finish appends a closing rest to every channel and
 * moves the lists into a MidiSchedule, which totalTime and toJson read.
 */
#include "midi/MidiSchedule.h"

#include <QByteArray>
#include <algorithm>

namespace melonta {

uint32_t ticksToUnits(uint64_t ticks, unsigned tempo)
{
    if (tempo == 0)
        tempo = 120;
    // The arithmetic is widened to 64 bits before multiplying. Example: at tempo 120, one
    // quarter's worth of ticks gives 600000 / 120 = 5000 units, half a second; any remainder is
    // truncated.
    return static_cast<uint32_t>(ticks * kUnitsPerMinute / (uint64_t{tempo} * NoteDescriptor::kTicksPerQuarter));
}

uint32_t MidiSchedule::totalTime() const
{
    uint32_t total = 0;
    for (const auto &list : channels)
        if (!list.empty())
            total = std::max(total, list.back().time);
    return total;
}

QByteArray MidiSchedule::toJson() const
{
    QByteArray out;
    out.reserve(4096);
    out += "{\"channels\": [";
    for (int c = 0; c < kMidiChannels; ++c) {
        out += c ? ",\n  [" : "\n  [";
        bool first = true;
        for (const TimedEvent &e : channels[static_cast<size_t>(c)]) {
            if (!first)
                out += ", ";
            first = false;
            out += '[';
            // The kind is promoted and printed as a decimal number rather than a character.
            out += QByteArray::number(e.time);
            out += ", ";
            out += QByteArray::number(e.kind);
            out += ", ";
            out += QByteArray::number(e.value);
            out += ", ";
            // A cell below zero comes out as JSON null, matching the -1 none marker.
            out += e.cell >= 0 ? QByteArray::number(e.cell) : QByteArray("null");
            out += ']';
        }
        out += ']';
    }
    out += "\n], \"total\": ";
    out += QByteArray::number(totalTime());
    out += "}\n";
    return out;
}

void ScheduleBuilder::reset()
{
    for (Channel &c : m_channels)
        c = Channel{};
}

void ScheduleBuilder::add(const NoteEvent &event)
{
    // Channels 16 and above are dropped here, and again in schedule, which can also be called
    // directly.
    if (event.channel >= kMidiChannels)
        return;
    Channel &c = m_channels[event.channel];
    // A '>' replays everything buffered since the last '<' (or since the start) before the '>'
    // itself is scheduled.
    if (event.note.symbol == u'>') {
        // Copied first: scheduling never touches the buffer, but the copy
        // keeps the loop independent of that.
        const std::vector<NoteEvent> again = c.repeatBuffer;
        for (const NoteEvent &e : again)
            schedule(e);
    }
    // A '<' empties the buffer and is then buffered itself, so a later '>' replays from the '<'
    // onward.
    if (event.note.symbol == u'<')
        c.repeatBuffer.clear();
    schedule(event);
    // The buffer is not cleared by a '>', so a second '>' replays everything since the last '<'
    // again, including what came after the first '>'.
    c.repeatBuffer.push_back(event);
}

void ScheduleBuilder::schedule(const NoteEvent &event)
{
    // An event whose symbol is 0 schedules nothing, not even attribute changes.
    if (event.note.symbol == 0 || event.channel >= kMidiChannels)
        return;
    Channel &c = m_channels[event.channel];
    const auto put = [&](uint32_t time, uint8_t kind, int32_t value) {
        c.events.push_back(TimedEvent{time, kind, value, event.cell});
    };
    // The channel's time is the segment start plus the converted ticks of the current segment.
    // Every action of this event is stamped with it.
    uint32_t t = c.segmentStart + c.segmentTime;

    // A tempo change closes the segment: its time is folded into segmentStart and ticks restart,
    // so earlier notes keep their times under the old tempo. A fresh channel's tempo is 0, so its
    // first event with a nonzero tempo also lands here.
    if (event.tempo != c.tempo) {
        c.segmentStart += c.segmentTime;
        c.segmentTime = 0;
        c.ticks = 0;
        c.tempo = event.tempo;
        t = c.segmentStart;
        put(t, MidiKind::Tempo, event.tempo);
    }
    // Attribute actions are emitted only on change, in the order tempo, volume, transpose,
    // program, all before the note's own action at the same time. lastVolume starts at 0, so the
    // first event always emits its volume.
    if (event.volume != c.lastVolume) {
        c.lastVolume = event.volume;
        put(t, MidiKind::Volume, event.volume);
    }
    if (event.transpose != c.lastTranspose) {
        c.lastTranspose = event.transpose;
        put(t, MidiKind::Transpose, event.transpose);
    }
    if (event.program != c.lastProgram) {
        c.lastProgram = event.program;
        put(t, MidiKind::Program, event.program);
    }

    const auto clearAccidental = [&] {
        if (c.pendingAccidental != 0) {
            put(t, MidiKind::Accidental, 0);
            c.pendingAccidental = 0;
        }
    };
    const char16_t s = event.note.symbol;
    if ((s >= u'1' && s <= u'7') || s == u'*') {
        // The note off is skipped when the previous event had zero duration, as chord notes do, so
        // the notes of a chord keep sounding together.
        if (c.lastDuration != 0)
            put(t, MidiKind::NoteOff, 0);
        put(t, MidiKind::NoteOn, event.note.key);
        clearAccidental();
    } else if (s == u'0') {
        put(t, MidiKind::NoteOff, 0);
        clearAccidental();
    } else if (s == u'.' || s == u'-') {
        clearAccidental();
        put(t, MidiKind::Extension, 0);
    } else if (s == u'#' || s == u'B' || s == u'b') {
        // Accidentals add up in pendingAccidental until a note, rest or extension clears them with
        // a 0 action at the same time.
        c.pendingAccidental += event.note.accidental;
        put(t, MidiKind::Accidental, event.note.accidental);
    }
    if (event.note.duration > 0)
        put(t, MidiKind::Length, event.note.duration);

    // Falls back to 120, so the conversion below never divides by a zero tempo from the channel
    // state.
    if (c.tempo == 0)
        c.tempo = 120;
    // Ticks are counted from the segment start and converted as a whole, so
    // rounding never accumulates within a segment. A negative duration
    // (impossible from the descriptor codes) is not allowed to run time back.
    c.ticks += static_cast<uint32_t>(std::max(event.note.duration, 0));
    c.segmentTime = ticksToUnits(c.ticks, c.tempo);
    // Kept so the next note knows whether to send a note off first.
    c.lastDuration = event.note.duration;
}

MidiSchedule ScheduleBuilder::finish()
{
    for (int ch = 0; ch < kMidiChannels; ++ch) {
        // The closing rest has duration 0 and the channel's own tempo, so it adds a note off at
        // the channel's end time without opening a segment. A channel that received nothing still
        // ends with a volume action and a note off at time 0.
        NoteEvent rest;
        rest.note.symbol = u'0';
        rest.note.duration = 0;
        rest.channel = static_cast<uint8_t>(ch);
        rest.tempo = m_channels[static_cast<size_t>(ch)].tempo;
        schedule(rest);
    }
    MidiSchedule schedule;
    for (int ch = 0; ch < kMidiChannels; ++ch)
        schedule.channels[static_cast<size_t>(ch)] = std::move(m_channels[static_cast<size_t>(ch)].events);
    // The lists were moved out, so reset leaves a clean builder for another run.
    reset();
    return schedule;
}

} // namespace melonta
