#pragma once
// The playback schedule written out: a Standard MIDI File, audio rendered
// offline with the built-in synthesiser, and the schedule itself as JSON.
// All of them build the schedule the way a performance does, on the calling
// thread, and never leave a partial output file behind.

#include "midi/MidiSchedule.h"
#include "midi/ScoreToMidi.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

namespace melonta {

class CMelontaDoc;
class FluidSynthOutput;

namespace MidiExport {

constexpr int kTicksPerQuarter = 96;

// The schedule of a range of the document, with the glyph tables of the
// installed text services.
MidiSchedule scheduleOf(CMelontaDoc &document, ScoreToMidi::CellRange range);

// Format 1, 96 ticks per quarter note: a tempo track, then one track per
// channel that plays a note. A channel's note off silences every key it
// has sounding.
QByteArray standardMidiFile(const MidiSchedule &schedule);

// Called now and then while audio is rendered: seconds done and in all.
using RenderProgress = std::function<void(double done, double total)>;

// A progress line on stderr ("rendering audio: 40 of 120 s"), rewritten in
// place, for scores longer than `minimumSeconds`; ends with a newline.
RenderProgress stderrProgress(double minimumSeconds = 30.0);

// Renders the schedule through an offline synthesiser into 16-bit stereo
// frames at 44.1 kHz, followed by the release of the last notes. `sink`
// receives the samples in pieces; false stops rendering.
bool renderAudio(const MidiSchedule &schedule, FluidSynthOutput &synth,
                 const std::function<bool(const int16_t *samples, int frames)> &sink,
                 const RenderProgress &progress = {});

// The RIFF/WAVE header of 16-bit stereo PCM at 44.1 kHz for `frames` frames.
QByteArray waveHeader(uint32_t frames);

// "mid" and "wav": the --export formats written here.
bool isExportFormat(const QString &suffix);
// Writes the whole score in the format of the path's extension.
bool exportFile(CMelontaDoc &document, const QString &path, QString *error, const RenderProgress &progress = {});
bool exportMidiFile(CMelontaDoc &document, const QString &path, QString *error);
bool exportWaveFile(CMelontaDoc &document, const QString &path, QString *error, const RenderProgress &progress = {});

// The schedule of cells [from, to] (to < 0: to the end) as JSON on out.
bool dumpSchedule(CMelontaDoc &document, int from, int to, QIODevice &out, QString *error);

} // namespace MidiExport
} // namespace melonta
