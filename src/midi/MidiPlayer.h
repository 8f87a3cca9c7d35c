#pragma once
// Performs a schedule against the wall clock on a thread of its own. The
// thread reads only the immutable schedule it was given and its own channel
// state; it reaches the view and the play dialog through the two small
// interfaces below, which the user interface implements with blocking
// (view) and posted (dialog) calls.

#include "midi/MidiSchedule.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace melonta {

class MidiOutput;

// Output state of one channel: sends the short messages of each performed
// event. Touched only by the player thread while a performance runs.
class MidiChannel {
public:
    // Sets the channel number and output; sends All Notes Off, Program 0 and
    // the channel volume from the kept volume word; clears accidental and
    // transpose.
    void reset(int channel, MidiOutput *output);
    // Sends (transpose + accidental + key), clamped to 0..127, with the low
    // byte of the volume word as velocity; the accidental is used up.
    void noteOn(int key);
    // All Notes Off: a channel has no per-key note off.
    void noteOff();
    void program(int program);
    // Performs e when now has reached its time; false when not yet due.
    bool perform(const TimedEvent &e, uint32_t now);

    int channel() const { return m_channel; }
    uint16_t volume() const { return m_volume; }
    int8_t transpose() const { return m_transpose; }
    int8_t accidental() const { return m_accidental; }
    // The key a note on of `key` sounds, after transpose, accidental and clamping.
    int soundingKey(int key) const;

private:
    void send(uint8_t status, uint8_t data1, uint8_t data2);

    MidiOutput *m_output = nullptr;
    uint8_t m_channel = 0;
    int8_t m_accidental = 0;
    int8_t m_transpose = 0;
    uint16_t m_volume = 0x7F7F; // kept from one performance to the next
};

// The score view's side: called from the player thread and expected to
// return only when the view has followed (blocking).
class PlaybackView {
public:
    virtual ~PlaybackView() = default;
    // The events of `cell` have just been performed on `channel`.
    virtual void highlightCell(int cell, int channel) = 0;
    // The performance is over: remove every highlight.
    virtual void performanceOver() = 0;
};

// The play dialog's side: called from the player thread, expected to return
// at once (posted).
class PlaybackProgress {
public:
    virtual ~PlaybackProgress() = default;
    // Times in 0.1 ms.
    virtual void progress(uint32_t total, uint32_t elapsed) = 0;
    virtual void performanceOver() = 0;
};

class MidiPlayer {
public:
    using Clock = std::chrono::steady_clock;

    // output may be null: nothing is sounded, the performance still runs.
    explicit MidiPlayer(std::shared_ptr<MidiOutput> output = nullptr);
    ~MidiPlayer(); // stops and waits for the thread
    MidiPlayer(const MidiPlayer &) = delete;
    MidiPlayer &operator=(const MidiPlayer &) = delete;

    // Only while idle.
    void setOutput(std::shared_ptr<MidiOutput> output);
    MidiOutput *output() const { return m_output.get(); }

    // Remembers the view and dialog (either may be null) and resets every
    // channel. Waits for a finished thread first.
    void reset(PlaybackView *view, PlaybackProgress *progress);
    // Starts the thread on the schedule (closing rests included).
    void start(std::shared_ptr<const MidiSchedule> schedule);

    // Signals for the dialog's buttons; safe from any thread.
    void setPaused(bool paused);
    bool isPaused() const { return m_pause.load(); }
    void stop();

    // True from start until the thread has sent its end messages.
    bool isRunning() const { return m_running.load(); }
    // Joins a thread that has ended or is ending. Never call it from the
    // thread the view's blocking calls need while the thread runs.
    void wait();

    uint32_t totalTime() const { return m_schedule ? m_schedule->totalTime() : 0; }
    // The moment the thread took as time 0 (for tests and benchmarks; read
    // it once the performance is over).
    Clock::time_point startedAt() const { return m_startedAt; }
    const MidiChannel &channel(int c) const { return m_channels[static_cast<size_t>(c)]; }
    // CPU time the thread of the last finished performance used.
    std::chrono::nanoseconds lastThreadCpuTime() const { return std::chrono::nanoseconds(m_threadCpu.load()); }

    // How long the thread waits at most between progress reports when no
    // event is due earlier.
    static constexpr std::chrono::milliseconds kProgressInterval{25};

private:
    void run();

    std::shared_ptr<MidiOutput> m_output;
    std::shared_ptr<const MidiSchedule> m_schedule;
    std::array<MidiChannel, kMidiChannels> m_channels;
    PlaybackView *m_view = nullptr;
    PlaybackProgress *m_progress = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_pause{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::atomic<int64_t> m_threadCpu{0};
    Clock::time_point m_startedAt;
    std::thread m_thread;
};

} // namespace melonta
