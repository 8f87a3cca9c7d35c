// The player thread against a recording output: events performed at their
// times, highlights and progress reported, pause freezing the clock, stop
// while paused ending at once, and the short messages of each channel.
#include "midi/MidiOutput.h"
#include "midi/MidiPlayer.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace melonta;
using namespace std::chrono_literals;

namespace {

class RecordingView final : public PlaybackView {
public:
    void highlightCell(int cell, int channel) override
    {
        const std::lock_guard lock(mutex);
        highlights.emplace_back(cell, channel);
    }
    void performanceOver() override { over = true; }
    std::mutex mutex;
    std::vector<std::pair<int, int>> highlights;
    std::atomic<bool> over{false};
};

class RecordingProgress final : public PlaybackProgress {
public:
    void progress(uint32_t total, uint32_t elapsed) override
    {
        lastTotal = total;
        lastElapsed = elapsed;
        ++reports;
    }
    void performanceOver() override { over = true; }
    std::atomic<uint32_t> lastTotal{0};
    std::atomic<uint32_t> lastElapsed{0};
    std::atomic<int> reports{0};
    std::atomic<bool> over{false};
};

// Notes on channel 0 every `step` units, each a note off then a note on.
std::shared_ptr<const MidiSchedule> notes(int count, uint32_t step)
{
    auto s = std::make_shared<MidiSchedule>();
    for (int i = 0; i < count; ++i) {
        const uint32_t t = static_cast<uint32_t>(i) * step;
        if (i)
            s->channels[0].push_back({t, MidiKind::NoteOff, 0, i});
        s->channels[0].push_back({t, MidiKind::NoteOn, 60 + i, i});
    }
    for (auto &list : s->channels)
        list.push_back({static_cast<uint32_t>(count) * step, MidiKind::NoteOff, 0, -1});
    return s;
}

// Milliseconds after the player's start at which each note on was sent.
std::vector<double> noteOnTimes(const RecordingOutput &out, const MidiPlayer &player)
{
    std::vector<double> times;
    for (const auto &e : out.entries())
        if ((e.status & 0xF0) == 0x90)
            times.push_back(std::chrono::duration<double, std::milli>(e.at - player.startedAt()).count());
    return times;
}

void waitUntilOver(const MidiPlayer &player)
{
    for (int i = 0; i < 5000 && player.isRunning(); ++i)
        std::this_thread::sleep_for(1ms);
}

TEST(MidiPlayer, performsEventsAtTheirTimesAndReportsTheCells)
{
    auto out = std::make_shared<RecordingOutput>();
    MidiPlayer player(out);
    RecordingView view;
    RecordingProgress progress;
    player.reset(&view, &progress);
    out->clear();
    player.start(notes(4, 500)); // 50 ms apart
    waitUntilOver(player);
    player.wait();

    const std::vector<double> times = noteOnTimes(*out, player);
    ASSERT_EQ(times.size(), 4u);
    for (size_t i = 0; i < times.size(); ++i) {
        // Never early. How late a loaded machine lets a thread run is no
        // test's business (the timing benchmark measures it); the bound only
        // catches wrong time units, where the notes would be 500 ms apart.
        EXPECT_GE(times[i], 50.0 * static_cast<double>(i));
        EXPECT_LT(times[i], 50.0 * static_cast<double>(i) + 300.0);
    }
    EXPECT_LT(times.back() - times.front(), 150.0 + 300.0);
    EXPECT_EQ(view.highlights, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    EXPECT_TRUE(view.over);
    EXPECT_TRUE(progress.over);
    EXPECT_EQ(progress.lastTotal, 2000u);
    EXPECT_GT(progress.reports, 0);
    // The performance ends with All Notes Off on every channel.
    const auto entries = out->entries();
    ASSERT_GE(entries.size(), 16u);
    for (int c = 0; c < 16; ++c) {
        const auto &e = entries[entries.size() - 16 + static_cast<size_t>(c)];
        EXPECT_EQ(e.status, 0xB0 + c);
        EXPECT_EQ(e.data1, 123);
    }
}

TEST(MidiPlayer, pauseFreezesTheClockAndResumingKeepsTheSpacing)
{
    using Clock = std::chrono::steady_clock;
    auto out = std::make_shared<RecordingOutput>();
    MidiPlayer player(out);
    RecordingProgress progress;
    player.reset(nullptr, &progress);
    out->clear();
    // 300 ms apart: the pause falls half-way between the second and third
    // notes, with room on both sides for a loaded machine.
    player.start(notes(3, 3000));
    std::this_thread::sleep_for(450ms);
    player.setPaused(true);
    const Clock::time_point pausedAt = Clock::now();
    std::this_thread::sleep_for(50ms);
    const uint32_t frozen = progress.lastElapsed;
    std::this_thread::sleep_for(200ms);
    // Nothing was performed and the elapsed time stood still.
    EXPECT_EQ(noteOnTimes(*out, player).size(), 2u);
    EXPECT_EQ(progress.lastElapsed, frozen);
    const double paused = std::chrono::duration<double, std::milli>(Clock::now() - pausedAt).count();
    player.setPaused(false);
    waitUntilOver(player);
    player.wait();

    const std::vector<double> times = noteOnTimes(*out, player);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_GE(times[1] - times[0], 300.0 - 1.0);
    EXPECT_LT(times[1] - times[0], 300.0 + 150.0);
    // The third note comes 300 ms of playing time after the second, plus the
    // time spent paused (give or take how late the thread saw the switch).
    EXPECT_GE(times[2] - times[1], 300.0 + paused - 60.0);
    EXPECT_LT(times[2] - times[1], 300.0 + paused + 150.0);
}

TEST(MidiPlayer, stopWhilePausedEndsAtOnceAndSilencesEveryChannel)
{
    auto out = std::make_shared<RecordingOutput>();
    MidiPlayer player(out);
    RecordingView view;
    player.reset(&view, nullptr);
    out->clear();
    player.start(notes(3, 100000)); // ten seconds apart
    std::this_thread::sleep_for(20ms);
    player.setPaused(true);
    std::this_thread::sleep_for(20ms);
    const auto stopped = std::chrono::steady_clock::now();
    player.stop();
    waitUntilOver(player);
    player.wait();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 500ms);
    EXPECT_TRUE(view.over);
    const auto entries = out->entries();
    ASSERT_EQ(entries.size(), 1u + 16u); // the first note, then the sixteen All Notes Off
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(entries[1 + static_cast<size_t>(c)].status, 0xB0 + c);
}

TEST(MidiPlayer, emptyScheduleEndsAtOnceWithZeroTimes)
{
    MidiPlayer player;
    RecordingProgress progress;
    player.reset(nullptr, &progress);
    player.start(notes(0, 0));
    waitUntilOver(player);
    player.wait();
    EXPECT_TRUE(progress.over);
    EXPECT_EQ(player.totalTime(), 0u);
}

TEST(MidiChannel, resetSendsNotesOffProgramAndTheKeptVolume)
{
    RecordingOutput out;
    MidiChannel channel;
    channel.reset(3, &out);
    channel.perform({0, MidiKind::Volume, 100 * 257, -1}, 0);
    channel.reset(3, &out); // a later performance starts from the kept volume
    const auto e = out.entries();
    ASSERT_EQ(e.size(), 8u);
    const std::vector<uint32_t> second = {
        MidiOutput::pack(e[4].status, e[4].data1, e[4].data2), MidiOutput::pack(e[5].status, e[5].data1, e[5].data2),
        MidiOutput::pack(e[6].status, e[6].data1, e[6].data2), MidiOutput::pack(e[7].status, e[7].data1, e[7].data2)};
    EXPECT_EQ(second,
              (std::vector<uint32_t>{0xB3 | 123 << 8, 0xC3, 0xB3 | 7 << 8 | 100 << 16, 0xB3 | 39 << 8 | 100 << 16}));
}

TEST(MidiChannel, noteOnAddsTransposeAndAccidentalOnceAndClampsTheKey)
{
    struct Case {
        int transpose, accidental, key, sounded;
    };
    for (const Case c : {Case{0, 1, 68, 69}, Case{-12, -1, 61, 48}, Case{100, 0, 61, 127}, Case{-127, 0, 25, 0}}) {
        RecordingOutput out;
        MidiChannel channel;
        channel.reset(0, &out);
        out.clear();
        EXPECT_FALSE(channel.perform({10, MidiKind::Transpose, c.transpose, -1}, 9)); // not yet due
        channel.perform({10, MidiKind::Transpose, c.transpose, -1}, 10);
        channel.perform({10, MidiKind::Accidental, c.accidental, -1}, 10);
        channel.perform({10, MidiKind::NoteOn, c.key, -1}, 10);
        channel.perform({10, MidiKind::NoteOn, 61, -1}, 10);
        const auto e = out.entries();
        ASSERT_EQ(e.size(), 2u);
        EXPECT_EQ(e[0].data1, c.sounded) << c.transpose << " " << c.accidental << " " << c.key;
        EXPECT_EQ(e[0].data2, 0x7F);
        EXPECT_EQ(e[1].data1, std::clamp(61 + c.transpose, 0, 127)); // the accidental was used up
    }
}

} // namespace
