#pragma once
// Sends the performance to an ALSA sequencer port (a hardware synthesiser
// or a software one such as a running FluidSynth or TiMidity server).

#include "midi/MidiOutput.h"

#include <memory>

namespace melonta {

class AlsaSequencerOutput final : public MidiOutput {
public:
    // port: "client:port" or a client name as aconnect accepts. Null and the
    // ALSA error text when the sequencer or the port cannot be opened.
    static std::unique_ptr<AlsaSequencerOutput> open(const QString &port, QString *error);
    ~AlsaSequencerOutput() override;

    void send(uint8_t status, uint8_t data1, uint8_t data2) override;
    QString name() const override { return m_name; }

private:
    AlsaSequencerOutput() = default;
    struct Handles;
    std::unique_ptr<Handles> m_handles;
    QString m_name;
};

} // namespace melonta
