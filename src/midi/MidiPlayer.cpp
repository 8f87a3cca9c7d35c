/*
 * Plays a finished schedule in real time on a worker thread. MidiChannel turns each timed event of
 * one channel into MIDI short messages on the shared output. MidiPlayer owns sixteen channels and
 * the worker thread, which walks each channel's time-ordered list against a steady clock: it
 * performs the events that are due, tells the view and the progress dialog, then sleeps on a
 * condition variable until the next event, a pause, a stop or the next progress report. Callers
 * use reset, then start; setPaused and stop flip flags under the mutex and wake the thread, and
 * wait joins it.
 */
#include "midi/MidiPlayer.h"

#include "midi/MidiOutput.h"

#include <algorithm>
#include <ctime>
#include <pthread.h>
#include <sched.h>

namespace melonta {

// --- MidiChannel ------------------------------------------------------------------------------

void MidiChannel::send(uint8_t status, uint8_t data1, uint8_t data2)
{
    // A null output turns every message into a no-op, so a performance can still run silently.
    if (m_output)
        m_output->send(status, data1, data2);
}

void MidiChannel::reset(int channel, MidiOutput *output)
{
    m_output = output;
    // Only the low four bits are kept: channel 17 becomes channel 1. Each status byte below ORs
    // this number into its low nibble.
    m_channel = static_cast<uint8_t>(channel & 0x0F);
    m_accidental = 0;
    m_transpose = 0;
    // Controller 123 is All Notes Off and 0xC0 is Program Change, here to program 0, so a reused
    // channel starts silent on the first instrument.
    send(0xB0 | m_channel, 123, 0);
    send(0xC0 | m_channel, 0, 0);
    // Controller values are 7-bit; the page stores 0..127 in both bytes.
    send(0xB0 | m_channel, 7, (m_volume >> 8) & 0x7F);
    // The high byte of the kept word goes out on controller 7 and the low byte on controller 39;
    // with the default 0x7F7F both are 127.
    send(0xB0 | m_channel, 39, m_volume & 0x7F);
}

// Transpose and the pending accidental are added before clamping: transpose 12, accidental 1 and
// key 120 give 133, which is sent as 127.
int MidiChannel::soundingKey(int key) const { return std::clamp(m_transpose + m_accidental + key, 0, 127); }

void MidiChannel::noteOn(int key)
{
    // The velocity is the low byte of the volume word. The accidental applies to this note only
    // and is cleared right after it.
    send(0x90 | m_channel, static_cast<uint8_t>(soundingKey(key)), m_volume & 0x7F);
    m_accidental = 0;
}

// Silences every sounding note of the channel, because the schedule records no key for a note off.
void MidiChannel::noteOff() { send(0xB0 | m_channel, 123, 0); }

void MidiChannel::program(int program) { send(0xC0 | m_channel, static_cast<uint8_t>(program & 0x7F), 0); }

bool MidiChannel::perform(const TimedEvent &e, uint32_t now)
{
    // Times are in 0.1 ms units, like TimedEvent::time. An event that is not yet due is left
    // untouched, so the caller can stop scanning its list there.
    if (now < e.time)
        return false;
    switch (e.kind) {
    case MidiKind::NoteOn:
        noteOn(e.value);
        break;
    case MidiKind::NoteOff:
        noteOff();
        break;
    // Only the kept word changes here. It takes effect as velocity on later note ons and is sent
    // as controllers at the next reset.
    case MidiKind::Volume:
        m_volume = static_cast<uint16_t>(e.value & 0xFFFF);
        break;
    case MidiKind::Program:
        program(e.value);
        break;
    case MidiKind::Accidental:
        m_accidental = static_cast<int8_t>(e.value);
        break;
    case MidiKind::Transpose:
        m_transpose = static_cast<int8_t>(e.value);
        break;
    // Tempo, Length, Extension and unknown kinds are consumed without sending anything.
    default:
        break;
    }
    // True means consumed, whether or not a message went out, so the caller moves past the event.
    return true;
}

// --- MidiPlayer -------------------------------------------------------------------------------

MidiPlayer::MidiPlayer(std::shared_ptr<MidiOutput> output)
    : m_output(std::move(output))
{
}

MidiPlayer::~MidiPlayer()
{
    // Stopping first wakes a sleeping or paused thread so that it leaves its loop; without it the
    // join would block for as long as the thread stays paused.
    stop();
    wait();
}

void MidiPlayer::setOutput(std::shared_ptr<MidiOutput> output)
{
    // Channels hold the raw output pointer from their last reset, so the output is only swapped
    // while idle. A request during a performance is ignored, and a new output reaches the channels
    // only at the next reset.
    if (!m_running.load())
        m_output = std::move(output);
}

void MidiPlayer::reset(PlaybackView *view, PlaybackProgress *progress)
{
    // Joining first ensures the previous thread no longer touches the channels or the pointers
    // that are replaced here.
    wait();
    m_view = view;
    m_progress = progress;
    m_schedule.reset();
    for (int c = 0; c < kMidiChannels; ++c)
        m_channels[static_cast<size_t>(c)].reset(c, m_output.get());
}

void MidiPlayer::start(std::shared_ptr<const MidiSchedule> schedule)
{
    // If a previous performance is still running, this blocks until that performance ends on its
    // own or is stopped.
    wait();
    m_schedule = std::move(schedule);
    if (!m_schedule)
        m_schedule = std::make_shared<const MidiSchedule>();
    m_pause.store(false);
    m_stop.store(false);
    // The flags are set before the thread exists, so it never sees a stale stop or pause from the
    // last run, and isRunning is already true when start returns.
    m_running.store(true);
    m_thread = std::thread([this] { run(); });
}

void MidiPlayer::setPaused(bool paused)
{
    {
        // The flag changes under the mutex, so it cannot change between the thread's predicate
        // check and its sleep, and the notify is not lost.
        const std::lock_guard lock(m_mutex);
        m_pause.store(paused);
    }
    m_wake.notify_all();
}

void MidiPlayer::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop.store(true);
    }
    m_wake.notify_all();
}

void MidiPlayer::wait()
{
    // A join from the player thread itself would deadlock; the id check turns that call into a
    // no-op.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void MidiPlayer::run()
{
    // A low real-time priority, where the system grants it, keeps a busy
    // machine from delaying the notes; the thread sleeps between events, so
    // it never takes the processor from others for long. Without the right
    // the thread simply keeps the normal priority.
    sched_param priority{};
    // This asks for priority 10, or the system minimum for SCHED_FIFO if that is higher.
    priority.sched_priority = std::max(sched_get_priority_min(SCHED_FIFO), 10);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);

    // Time 0 is when the thread starts, so its start-up delay is not lost.
    m_startedAt = Clock::now();

    // The shared pointer in m_schedule keeps this reference valid; start and reset replace it only
    // after joining.
    const MidiSchedule &schedule = *m_schedule;
    const uint32_t total = schedule.totalTime();
    // For each channel, the index of the first event not yet performed. The lists are in time
    // order, so every event before that index has been done.
    std::array<size_t, kMidiChannels> next{};
    Clock::time_point start = m_startedAt;
    Clock::time_point pauseStart;
    bool paused = false;

    // The mutex is held only while the flags are checked and while the thread sleeps. It is
    // released while events are sent, so a blocking view call never holds it.
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stop.load())
            break;
        if (m_pause.load()) {
            // The clock stands still while paused: the time spent here is
            // added to the start when playing resumes.
            if (!paused) {
                pauseStart = Clock::now();
                paused = true;
            }
            // The predicate guards against spurious wakeups, and a stop also ends this wait, so a
            // paused player can still be shut down.
            m_wake.wait(lock, [this] { return m_stop.load() || !m_pause.load(); });
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (paused) {
            // A 2 s pause moves start 2 s later, so elapsed resumes from the value it had when the
            // pause began.
            start += now - pauseStart;
            paused = false;
        }
        lock.unlock();

        const auto sinceStart = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
        // Microseconds divided by 100 give 0.1 ms units: 12345 µs since the start gives 123. A
        // negative difference is clamped to 0.
        const auto elapsed = static_cast<uint32_t>(std::max<int64_t>(sinceStart, 0) / 100);
        bool anyLeft = false;
        uint32_t nextDue = UINT32_MAX;
        for (int c = 0; c < kMidiChannels; ++c) {
            const std::vector<TimedEvent> &list = schedule.channels[static_cast<size_t>(c)];
            size_t &i = next[static_cast<size_t>(c)];
            if (i >= list.size())
                continue;
            anyLeft = true;
            MidiChannel &channel = m_channels[static_cast<size_t>(c)];
            int lastCell = -1;
            bool performed = false;
            // Performs, in a row, every event that is already due. The first event that is not yet
            // due ends the loop and stays at i.
            while (i < list.size() && channel.perform(list[i], elapsed)) {
                lastCell = list[i].cell;
                performed = true;
                ++i;
            }
            if (i < list.size())
                nextDue = std::min(nextDue, list[i].time);
            // Only the cell of the last event performed in this pass is highlighted, so there is
            // one view call per channel per pass. A last event without a cell (-1) highlights
            // nothing.
            if (performed && lastCell >= 0 && m_view)
                m_view->highlightCell(lastCell, c);
        }
        // The performance ends when every list is exhausted, not when totalTime is reached.
        if (!anyLeft)
            break;
        if (m_progress)
            m_progress->progress(total, elapsed);

        // Sleep until the next event is due, a pause or stop is signalled,
        // or the next progress report.
        Clock::time_point wakeAt = Clock::now() + kProgressInterval;
        // Example: a next event at 4800 units wakes the thread at start + 480 ms if that is sooner
        // than 25 ms from now; otherwise the thread wakes for the next progress report.
        if (nextDue != UINT32_MAX)
            wakeAt = std::min(wakeAt, start + std::chrono::microseconds(int64_t{nextDue} * 100));
        lock.lock();
        // A stop or pause ends the wait early. A timeout simply loops back to recompute elapsed.
        m_wake.wait_until(lock, wakeAt, [this] { return m_stop.load() || m_pause.load(); });
    }
    // The loop leaves with the lock held after a stop, or released when no events are left, so the
    // lock is only released here if it is owned.
    if (lock.owns_lock())
        lock.unlock();

    for (MidiChannel &channel : m_channels)
        channel.noteOff();
    if (m_view)
        m_view->performanceOver();
    if (m_progress)
        m_progress->performanceOver();
    timespec cpu{};
    // Gives the CPU time of this thread only, stored in nanoseconds before m_running drops, so a
    // caller that sees isRunning false reads the final value.
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0)
        m_threadCpu.store(int64_t{cpu.tv_sec} * 1000000000 + cpu.tv_nsec);
    m_running.store(false);
}

} // namespace melonta
