/*
 * Turns a document's playback schedule into files. For a Standard MIDI File, TempoMap converts
 * schedule times to ticks along the tempo changes of the lowest playing channel, and channelTrack
 * replays each channel's events into MIDI messages. For WAVE, renderAudio feeds the merged events
 * to an offline synthesiser block by block, and exportWaveFile writes a placeholder header,
 * streams the samples, then rewrites the header with the real length. Output goes through
 * QSaveFile with direct-write fallback off, so a failed export leaves no partial file.
 */
#include "midi/MidiExport.h"

#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "midi/FluidSynthOutput.h"
#include "midi/MidiPlayer.h"
#include "score/CMelontaDoc.h"

#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace melonta::MidiExport {
namespace {

// Most significant byte first, as MIDI chunks need: value 6 in 4 bytes gives 00 00 00 06.
void putBigEndian(QByteArray &out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Least significant byte first, as RIFF needs: 44100 in 4 bytes gives 44 AC 00 00.
void putLittleEndian(QByteArray &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// MIDI variable-length quantity: 7 bits per byte, high bit set on every byte but the last. For 200
// the bytes are 0x48, then 0x81, and they are written reversed as 81 48. A 32-bit value needs at
// most 5 bytes.
void putVariableLength(QByteArray &out, uint32_t value)
{
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = value & 0x7F;
    while ((value >>= 7) != 0)
        bytes[n++] = static_cast<uint8_t>(0x80 | (value & 0x7F));
    while (n > 0)
        out.append(static_cast<char>(bytes[--n]));
}

// Turns schedule times (0.1 ms) back into ticks along the tempo segments of
// one channel, so that channel keeps its exact note values; other channels
// land on the nearest tick of the same time line.
class TempoMap {
public:
    // Each Tempo event of the reference channel starts a segment, and a non-positive tempo counts
    // as 120. With no reference channel or no tempo event there is one 120-tempo segment at time
    // 0.
    explicit TempoMap(const std::vector<TimedEvent> *reference)
    {
        if (reference)
            for (const TimedEvent &e : *reference)
                if (e.kind == MidiKind::Tempo)
                    addSegment(e.time, e.value > 0 ? static_cast<unsigned>(e.value) : 120);
        if (m_segments.empty())
            addSegment(0, 120);
    }

    // Finds the last segment starting at or before time. A time before the first segment counts as
    // 0 into it. Ticks add since × tempo × 96 / kUnitsPerMinute, rounded half up, to the segment's
    // starting tick.
    uint32_t ticksAt(uint32_t time) const
    {
        auto it = std::upper_bound(m_segments.begin(), m_segments.end(), time,
                                   [](uint32_t t, const Segment &s) { return t < s.time; });
        const Segment &s = it == m_segments.begin() ? m_segments.front() : *(it - 1);
        const uint64_t since = time >= s.time ? time - s.time : 0;
        // Rounded to the nearest tick.
        const uint64_t scaled = since * s.tempo * kTicksPerQuarter;
        return s.ticks + static_cast<uint32_t>((scaled + kUnitsPerMinute / 2) / kUnitsPerMinute);
    }

    struct Segment {
        uint32_t time;
        uint32_t ticks;
        unsigned tempo;
    };
    const std::vector<Segment> &segments() const { return m_segments; }

private:
    // A second tempo at the same time replaces the first. Otherwise the new segment starts at the
    // tick the earlier segments reach at that time, so ticks stay continuous across changes.
    void addSegment(uint32_t time, unsigned tempo)
    {
        uint32_t ticks = 0;
        if (!m_segments.empty()) {
            if (m_segments.back().time == time) {
                m_segments.back().tempo = tempo;
                return;
            }
            ticks = ticksAt(time);
        }
        m_segments.push_back({time, ticks, tempo});
    }
    std::vector<Segment> m_segments;
};

// An MTrk chunk: tag, 4-byte big-endian length, then the event data.
QByteArray track(const QByteArray &events)
{
    QByteArray out("MTrk");
    putBigEndian(out, static_cast<uint32_t>(events.size()), 4);
    out += events;
    return out;
}

// One channel's events as track data, performed the way the player does.
QByteArray channelTrack(int c, const std::vector<TimedEvent> &list, const TempoMap &map)
{
    QByteArray data;
    uint32_t lastTick = 0;
    // Writes the delta since the previous message, then the bytes. A negative d2 leaves out the
    // second data byte, as program change needs. The unsigned delta relies on tick never being
    // below lastTick.
    const auto message = [&](uint32_t tick, uint8_t status, uint8_t d1, int d2) {
        putVariableLength(data, tick - lastTick);
        lastTick = tick;
        data.append(static_cast<char>(status));
        data.append(static_cast<char>(d1));
        if (d2 >= 0)
            data.append(static_cast<char>(d2));
    };
    const auto ch = static_cast<uint8_t>(c);
    // The high byte becomes controller 7, the low byte the velocity of each note: 0x7F7F gives 127
    // for both.
    uint16_t volume = 0x7F7F;
    int transpose = 0;
    int accidental = 0;
    std::set<int> sounding;
    // Every track starts with program 0 and channel volume at tick 0.
    message(0, 0xC0 | ch, 0, -1);
    message(0, 0xB0 | ch, 7, (volume >> 8) & 0x7F);
    for (const TimedEvent &e : list) {
        // Raised to lastTick because rounding along another channel's tempo map can place an event
        // before the previous one, which would make the delta wrap.
        const uint32_t tick = std::max(map.ticksAt(e.time), lastTick);
        switch (e.kind) {
        case MidiKind::NoteOn: {
            // The accidental lasts for one note only. Example: transpose 2, accidental -1, note 60
            // gives key 61, kept within 0–127.
            const int key = std::clamp(transpose + accidental + e.value, 0, 127);
            accidental = 0;
            // A key struck again while sounding is first released, so each note on has exactly one
            // matching note off.
            if (sounding.erase(key))
                message(tick, 0x80 | ch, static_cast<uint8_t>(key), 0);
            const int velocity = volume & 0x7F;
            message(tick, 0x90 | ch, static_cast<uint8_t>(key), velocity);
            // A velocity-0 note on already ends the note in MIDI, so it is not tracked as
            // sounding.
            if (velocity > 0)
                sounding.insert(key);
            break;
        }
        // A channel's NoteOff carries no key and releases every key it has sounding, in ascending
        // order.
        case MidiKind::NoteOff:
            for (const int key : sounding)
                message(tick, 0x80 | ch, static_cast<uint8_t>(key), 0);
            sounding.clear();
            break;
        // No controller message is sent; only later notes' velocities change.
        case MidiKind::Volume:
            volume = static_cast<uint16_t>(e.value & 0xFFFF);
            break;
        case MidiKind::Program:
            message(tick, 0xC0 | ch, static_cast<uint8_t>(e.value & 0x7F), -1);
            break;
        case MidiKind::Accidental:
            // The low byte read as signed: 0xFE means -1 semitone... more exactly -2, so 0xFE
            // lowers by two semitones.
            accidental = static_cast<int8_t>(e.value);
            break;
        case MidiKind::Transpose:
            transpose = static_cast<int8_t>(e.value);
            break;
        default:
            break;
        }
    }
    // End-of-track meta event FF 2F 00, at delta 0.
    putVariableLength(data, 0);
    data.append("\xFF\x2F\x00", 3);
    return track(data);
}

// A channel with no NoteOn gets no track at all.
bool plays(const std::vector<TimedEvent> &list)
{
    return std::any_of(list.begin(), list.end(), [](const TimedEvent &e) { return e.kind == MidiKind::NoteOn; });
}

} // namespace

MidiSchedule scheduleOf(CMelontaDoc &document, ScoreToMidi::CellRange range)
{
    return ScoreToMidi::buildSchedule(document, range, TextServices::glyphs());
}

QByteArray standardMidiFile(const MidiSchedule &schedule)
{
    // Playing channels in ascending order; their count sets the track count.
    std::vector<int> used;
    for (int c = 0; c < kMidiChannels; ++c)
        if (plays(schedule.channels[static_cast<size_t>(c)]))
            used.push_back(c);
    // The lowest playing channel supplies the tempo map, so its notes convert exactly. With no
    // playing channel the default 120 segment is used.
    const TempoMap map(used.empty() ? nullptr : &schedule.channels[static_cast<size_t>(used.front())]);

    QByteArray out("MThd");
    putBigEndian(out, 6, 4);
    putBigEndian(out, 1, 2); // format 1
    putBigEndian(out, static_cast<uint32_t>(used.size() + 1), 2);
    putBigEndian(out, kTicksPerQuarter, 2);

    // One Set Tempo event (FF 51 03) per segment, in microseconds per quarter: 120 gives 60000000
    // / 120 = 500000.
    QByteArray tempo;
    uint32_t lastTick = 0;
    for (const TempoMap::Segment &s : map.segments()) {
        putVariableLength(tempo, s.ticks - lastTick);
        lastTick = s.ticks;
        tempo.append("\xFF\x51\x03", 3);
        putBigEndian(tempo, 60000000u / s.tempo, 3);
    }
    // The tempo track ends at the schedule's total time, but never before its last tempo change.
    putVariableLength(tempo, std::max(map.ticksAt(schedule.totalTime()), lastTick) - lastTick);
    tempo.append("\xFF\x2F\x00", 3);
    out += track(tempo);
    for (const int c : used)
        out += channelTrack(c, schedule.channels[static_cast<size_t>(c)], map);
    return out;
}

// For totals below minimumSeconds nothing is printed, not even the final newline.
RenderProgress stderrProgress(double minimumSeconds)
{
    return [minimumSeconds](double done, double total) {
        if (total < minimumSeconds)
            return;
        // The leading \r returns to the start of the line, so each call overwrites the previous
        // line.
        std::fprintf(stderr, "\rmelonta: rendering audio: %.0f of %.0f s", std::min(done, total), total);
        if (done >= total)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    };
}

// The 44-byte header: RIFF size 36 + data bytes, a 16-byte PCM fmt chunk, byte rate 44100 × 4 =
// 176400, block align 4, 16 bits. frames × 4 must fit in 32 bits, which exportWaveFile checks.
QByteArray waveHeader(uint32_t frames)
{
    constexpr uint32_t channels = 2;
    constexpr uint32_t bytesPerSample = 2;
    const uint32_t dataBytes = frames * channels * bytesPerSample;
    QByteArray h("RIFF");
    putLittleEndian(h, 36 + dataBytes, 4);
    h += "WAVEfmt ";
    putLittleEndian(h, 16, 4);
    putLittleEndian(h, 1, 2); // PCM
    putLittleEndian(h, channels, 2);
    putLittleEndian(h, FluidSynthOutput::kSampleRate, 4);
    putLittleEndian(h, FluidSynthOutput::kSampleRate * channels * bytesPerSample, 4);
    putLittleEndian(h, channels * bytesPerSample, 2);
    putLittleEndian(h, bytesPerSample * 8, 2);
    h += "data";
    putLittleEndian(h, dataBytes, 4);
    return h;
}

bool renderAudio(const MidiSchedule &schedule, FluidSynthOutput &synth,
                 const std::function<bool(const int16_t *samples, int frames)> &sink, const RenderProgress &progress)
{
    // Every event in time order; at equal times in channel order, as the
    // player's passes perform them.
    struct Item {
        uint32_t time;
        int channel;
        size_t index;
    };
    // Items hold indexes into the channel lists instead of copies of the events.
    std::vector<Item> items;
    for (int c = 0; c < kMidiChannels; ++c) {
        const auto &list = schedule.channels[static_cast<size_t>(c)];
        for (size_t i = 0; i < list.size(); ++i)
            items.push_back({list[i].time, c, i});
    }
    // A stable sort keeps each channel's own order for events at the same time.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return a.time != b.time ? a.time < b.time : a.channel < b.channel;
    });

    std::array<MidiChannel, kMidiChannels> channels;
    for (int c = 0; c < kMidiChannels; ++c)
        channels[static_cast<size_t>(c)].reset(c, &synth);

    // Blocks of up to 1024 stereo frames, so the buffer holds 2048 samples.
    constexpr int kBlock = 1024;
    std::vector<int16_t> buffer(kBlock * 2);
    uint64_t renderedFrames = 0;
    const double totalSeconds = schedule.totalTime() / 10000.0;
    double reported = 0.0;
    // Renders exactly up to the given frame, in blocks of 1024 or fewer, so events land on their
    // exact sample. Any render or sink failure stops everything. Progress fires at most once per
    // rendered second.
    const auto renderTo = [&](uint64_t frame) {
        while (renderedFrames < frame) {
            const int n = static_cast<int>(std::min<uint64_t>(kBlock, frame - renderedFrames));
            if (!synth.render(n, buffer.data()) || !sink(buffer.data(), n))
                return false;
            renderedFrames += static_cast<uint64_t>(n);
            const double done = static_cast<double>(renderedFrames) / FluidSynthOutput::kSampleRate;
            if (progress && done - reported >= 1.0) {
                reported = done;
                progress(done, totalSeconds);
            }
        }
        return true;
    };
    for (const Item &item : items) {
        // Schedule time in 0.1 ms to frames: time 15000 (1.5 s) × 44100 / 10000 = frame 66150.
        if (!renderTo(uint64_t{item.time} * FluidSynthOutput::kSampleRate / 10000))
            return false;
        const TimedEvent &e = schedule.channels[static_cast<size_t>(item.channel)][item.index];
        channels[static_cast<size_t>(item.channel)].perform(e, e.time);
    }
    // The release of the last notes: until a tenth of a second is silent,
    // at most three seconds.
    const uint64_t end = renderedFrames;
    // The tail renders full blocks. A block peaking above 8 counts as sound. Rendering stops once
    // 4410 frames (0.1 s) have passed since the last loud block, or 132300 frames (3 s) after the
    // last event.
    uint64_t quietSince = end;
    while (renderedFrames < end + 3 * FluidSynthOutput::kSampleRate) {
        if (!synth.render(kBlock, buffer.data()) || !sink(buffer.data(), kBlock))
            return false;
        renderedFrames += kBlock;
        int peak = 0;
        for (const int16_t s : buffer)
            peak = std::max(peak, std::abs(int{s}));
        if (peak > 8)
            quietSince = renderedFrames;
        else if (renderedFrames - quietSince >= FluidSynthOutput::kSampleRate / 10)
            break;
    }
    // The closing call reports completion, and with stderrProgress that prints the newline.
    if (progress)
        progress(totalSeconds, totalSeconds);
    return true;
}

bool isExportFormat(const QString &suffix)
{
    return suffix.compare(QLatin1String("mid"), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0;
}

// Any path not ending in "wav", in any case, is written as MIDI.
bool exportFile(CMelontaDoc &document, const QString &path, QString *error, const RenderProgress &progress)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0)
        return exportWaveFile(document, path, error, progress);
    return exportMidiFile(document, path, error);
}

bool exportMidiFile(CMelontaDoc &document, const QString &path, QString *error)
{
    const QByteArray bytes = standardMidiFile(scheduleOf(document, ScoreToMidi::allCells(document.text())));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces path only on commit. With fallback off, it
    // fails instead of writing into path directly.
    file.setDirectWriteFallback(false);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
    return false;
}

bool exportWaveFile(CMelontaDoc &document, const QString &path, QString *error, const RenderProgress &progress)
{
    const MidiSchedule schedule = scheduleOf(document, ScoreToMidi::allCells(document.text()));
    QString synthError;
    const std::unique_ptr<FluidSynthOutput> synth
        = FluidSynthOutput::open(FluidSynthOutput::Mode::Offline, QString(), &synthError);
    if (!synth) {
        if (error)
            *error = synthError;
        return false;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    const auto writeFailed = [&] {
        if (error)
            *error = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    };
    // A placeholder header for 0 frames, the same 44 bytes, is rewritten once the length is known.
    if (!file.open(QIODevice::WriteOnly) || file.write(waveHeader(0)) != 44)
        return writeFailed();
    uint64_t frames = 0;
    const bool rendered = renderAudio(
        schedule, *synth,
        [&](const int16_t *samples, int n) {
            frames += static_cast<uint64_t>(n);
            // 4 bytes per stereo frame of 16-bit samples.
            const auto bytes = static_cast<qint64>(n) * 4;
            return file.write(reinterpret_cast<const char *>(samples), bytes) == bytes;
        },
        progress);
    if (!rendered)
        return writeFailed();
    // Keeps 36 + frames × 4 within the 32-bit RIFF size field. Returning without commit discards
    // the temporary file.
    if (frames > (0xFFFFFFFFull - 36) / 4) {
        if (error)
            *error = QStringLiteral("the audio of this score is too long for a WAVE file");
        return false;
    }
    // Seeks back to overwrite the placeholder with the real frame count before committing.
    if (!file.seek(0) || file.write(waveHeader(static_cast<uint32_t>(frames))) != 44 || !file.commit())
        return writeFailed();
    return true;
}

// A negative from becomes 0. A negative to keeps the document's end, and a to past the end is cut
// to it.
bool dumpSchedule(CMelontaDoc &document, int from, int to, QIODevice &out, QString *error)
{
    ScoreToMidi::CellRange range = ScoreToMidi::allCells(document.text());
    range.first = std::max(from, 0);
    if (to >= 0)
        range.last = std::min(range.last, to);
    const QByteArray json = scheduleOf(document, range).toJson();
    if (out.write(json) == json.size())
        return true;
    if (error)
        *error = QStringLiteral("cannot write the schedule: %1").arg(out.errorString());
    return false;
}

} // namespace melonta::MidiExport
