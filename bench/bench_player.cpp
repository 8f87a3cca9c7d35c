// Timing accuracy of the player thread: a score of notes on two channels is
// performed into a recording output in real time, and each note on's arrival
// is compared with its scheduled time. Reports p50 and p99 of performed minus
// scheduled time (ms) and the thread's CPU time as a share of one core.
// BM_RenderAudio renders the same score offline with the built-in
// synthesiser, as --export OUT.wav does.
//   bench_player --benchmark_filter=/120   the two-minute score
// With BENCH_VERBOSE set, every note more than 1.5 ms late is listed.
#include "BenchSupport.h"

#include "midi/FluidSynthOutput.h"
#include "midi/MidiExport.h"
#include "midi/MidiOutput.h"
#include "midi/MidiPlayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace melonta;

// Eighth notes on channel 0 and quarter-note chords of two keys on channel 1
// at tempo 120, `seconds` long, made by the scheduler itself.
std::shared_ptr<const MidiSchedule> score(int seconds)
{
    ScheduleBuilder builder;
    for (int i = 0; i < seconds * 4; ++i) {
        NoteEvent melody;
        melody.note.symbol = static_cast<char16_t>(u'1' + i % 7);
        melody.note.key = static_cast<uint8_t>(61 + i % 12);
        melody.note.duration = 48;
        builder.add(melody);
        if (i % 2 == 0) {
            NoteEvent chord = melody;
            chord.channel = 1;
            chord.note.key = 49;
            chord.note.duration = 0;
            builder.add(chord);
            chord.note.key = 53;
            chord.note.duration = 96;
            builder.add(chord);
        }
    }
    return std::make_shared<const MidiSchedule>(builder.finish());
}

void BM_PlayerTiming(benchmark::State &state)
{
    const auto schedule = score(static_cast<int>(state.range(0)));
    std::vector<double> lateness;
    double cpuShare = 0;
    for (auto _ : state) {
        auto out = std::make_shared<RecordingOutput>();
        MidiPlayer player(out);
        player.reset(nullptr, nullptr);
        out->clear();
        player.start(schedule);
        while (player.isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        player.wait();
        const auto wall = std::chrono::steady_clock::now() - player.startedAt();

        const auto entries = out->entries();
        for (int c = 0; c < kMidiChannels; ++c) {
            std::vector<uint32_t> due;
            for (const TimedEvent &e : schedule->channels[static_cast<size_t>(c)])
                if (e.kind == MidiKind::NoteOn)
                    due.push_back(e.time);
            size_t k = 0;
            for (const auto &e : entries) {
                if (e.status != (0x90 | c) || k >= due.size())
                    continue;
                const double performed = std::chrono::duration<double, std::milli>(e.at - player.startedAt()).count();
                if (performed - due[k] / 10.0 > 1.5 && std::getenv("BENCH_VERBOSE"))
                    std::fprintf(stderr, "late c%d #%zu at %.1f s by %.2f ms\n", c, k, due[k] / 10000.0,
                                 performed - due[k] / 10.0);
                lateness.push_back(performed - due[k++] / 10.0);
            }
        }
        cpuShare = std::chrono::duration<double>(player.lastThreadCpuTime()).count()
                   / std::chrono::duration<double>(wall).count();
        state.SetIterationTime(std::chrono::duration<double>(wall).count());
    }
    std::sort(lateness.begin(), lateness.end());
    const auto at = [&](double q) {
        return lateness.empty() ? 0.0 : lateness[static_cast<size_t>(q * static_cast<double>(lateness.size() - 1))];
    };
    state.counters["notes"] = static_cast<double>(lateness.size());
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = lateness.empty() ? 0.0 : lateness.back();
    state.counters["min_ms"] = lateness.empty() ? 0.0 : lateness.front();
    state.counters["cpu_percent"] = 100.0 * cpuShare;
}
BENCHMARK(BM_PlayerTiming)->Arg(10)->Arg(120)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_RenderAudio(benchmark::State &state)
{
    const auto schedule = score(static_cast<int>(state.range(0)));
    QString error;
    for (auto _ : state) {
        const auto synth = FluidSynthOutput::open(FluidSynthOutput::Mode::Offline, QString(), &error);
        if (!synth) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        int64_t frames = 0;
        MidiExport::renderAudio(*schedule, *synth, [&](const int16_t *, int n) {
            frames += n;
            return true;
        });
        state.counters["audio_s"] = static_cast<double>(frames) / FluidSynthOutput::kSampleRate;
    }
}
BENCHMARK(BM_RenderAudio)->Arg(120)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv) { return melonta::bench::runBenchmarks(argc, argv); }
