#pragma once
// Where short MIDI messages go. The player and the exporters speak only to
// this interface; the program picks the built-in synthesiser, an ALSA
// sequencer port or (in tests) a recording output behind it.

#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace melonta {

class MidiOutput {
public:
    virtual ~MidiOutput() = default;
    // One short message: status byte and two data bytes (data2 unused by
    // program change). Must be callable from the player thread.
    virtual void send(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // A name for messages ("FluidSynth", "ALSA 128:0" ...).
    virtual QString name() const = 0;

    // Packed as status | data1 << 8 | data2 << 16.
    static uint32_t pack(uint8_t status, uint8_t data1, uint8_t data2)
    {
        return uint32_t{status} | uint32_t{data1} << 8 | uint32_t{data2} << 16;
    }
};

// Keeps every message with the moment it arrived; for tests and the timing
// benchmark. Safe to read from another thread while the player sends.
class RecordingOutput final : public MidiOutput {
public:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        Clock::time_point at;
        uint8_t status = 0;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
    };

    void send(uint8_t status, uint8_t data1, uint8_t data2) override;
    QString name() const override { return QStringLiteral("recording"); }

    std::vector<Entry> entries() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// Which output the editor plays through: an ALSA sequencer port when one is
// named (the argument, else MELONTA_MIDI_PORT), otherwise the built-in
// synthesiser on the sound card. Answers null and the backend's error text
// when nothing can be opened.
std::unique_ptr<MidiOutput> openDefaultMidiOutput(const QString &alsaPort, QString *error);

} // namespace melonta
