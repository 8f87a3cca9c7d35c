/*
 * RecordingOutput keeps timestamped messages in a mutex-guarded list; entries hands out a copy.
 * openDefaultMidiOutput picks the backend from an explicit port name, the environment, or the
 * built-in synthesiser.
 */
#include "midi/MidiOutput.h"

#include "midi/AlsaSequencerOutput.h"
#include "midi/FluidSynthOutput.h"

namespace melonta {

void RecordingOutput::send(uint8_t status, uint8_t data1, uint8_t data2)
{
    // Timestamped before taking the lock, so waiting for a reader does not shift the recorded
    // time.
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(m_mutex);
    m_entries.push_back(Entry{now, status, data1, data2});
}

std::vector<RecordingOutput::Entry> RecordingOutput::entries() const
{
    const std::lock_guard lock(m_mutex);
    return m_entries;
}

void RecordingOutput::clear()
{
    const std::lock_guard lock(m_mutex);
    m_entries.clear();
}

std::unique_ptr<MidiOutput> openDefaultMidiOutput(const QString &alsaPort, QString *error)
{
    QString port = alsaPort;
    // An explicit port wins over MELONTA_MIDI_PORT. A named port that fails to open never falls
    // back to FluidSynth.
    if (port.isEmpty())
        port = qEnvironmentVariable("MELONTA_MIDI_PORT");
    if (!port.isEmpty())
        return AlsaSequencerOutput::open(port, error);
    return FluidSynthOutput::open(FluidSynthOutput::Mode::RealTime, QString(), error);
}

} // namespace melonta
