#pragma once
// The built-in General MIDI synthesiser (libfluidsynth) with a soundfont
// from the system. Either plays on the sound card in real time or, without
// an audio driver, renders samples on request (audio export).

#include "midi/MidiOutput.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace melonta {

class FluidSynthOutput final : public MidiOutput {
public:
    static constexpr int kSampleRate = 44100;

    enum class Mode { RealTime, Offline };

    // The soundfont used when none is given: MELONTA_SOUNDFONT, else
    // FluidR3_GM when installed, else TimGM6mb. Empty when none exists.
    static QString defaultSoundFont();

    // Null and the library's error text when the synthesiser, the soundfont
    // or (in real time) the audio driver cannot be opened.
    static std::unique_ptr<FluidSynthOutput> open(Mode mode, const QString &soundFont, QString *error);
    ~FluidSynthOutput() override;

    void send(uint8_t status, uint8_t data1, uint8_t data2) override;
    QString name() const override { return QStringLiteral("FluidSynth"); }

    // Offline mode: renders `frames` stereo frames of 16-bit samples
    // (interleaved left, right) into out.
    bool render(int frames, int16_t *out);

private:
    FluidSynthOutput() = default;
    struct Handles;
    std::unique_ptr<Handles> m_handles;
};

} // namespace melonta
