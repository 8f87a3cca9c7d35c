#include "midi/FluidSynthOutput.h"

#include <QFileInfo>
#include <QStringList>
#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <mutex>

namespace melonta {
namespace {

// FluidSynth reports its errors through a process-wide log function; the
// last one is kept so that a failed open can show the library's own text
// instead of printing to the terminal.
std::mutex g_logMutex;
QString g_lastError;

void keepLog(int level, const char *message, void *)
{
    if (level > FLUID_WARN)
        return;
    const std::lock_guard lock(g_logMutex);
    g_lastError = QString::fromUtf8(message).trimmed();
}

// ALSA prints its own complaints (no card, no default device) to stderr
// when the synthesiser's audio driver tries it; the driver's failure is
// reported through FluidSynth's log instead.
void quietAlsa(const char *, int, const char *, int, const char *, ...) { }

void installLogger()
{
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(quietAlsa);
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, keepLog, nullptr);
    });
}

QString takeError(const QString &fallback)
{
    const std::lock_guard lock(g_logMutex);
    QString text = g_lastError.isEmpty() ? fallback : g_lastError;
    g_lastError.clear();
    return text;
}

} // namespace

struct FluidSynthOutput::Handles {
    fluid_settings_t *settings = nullptr;
    fluid_synth_t *synth = nullptr;
    fluid_audio_driver_t *driver = nullptr;
    ~Handles()
    {
        if (driver)
            delete_fluid_audio_driver(driver);
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

QString FluidSynthOutput::defaultSoundFont()
{
    QStringList candidates;
    if (const QString env = qEnvironmentVariable("MELONTA_SOUNDFONT"); !env.isEmpty())
        candidates << env;
    candidates << QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2")
               << QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")
               << QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2");
    for (const QString &path : candidates)
        if (QFileInfo(path).isFile())
            return path;
    return {};
}

std::unique_ptr<FluidSynthOutput> FluidSynthOutput::open(Mode mode, const QString &soundFont, QString *error)
{
    installLogger();
    takeError({});
    std::unique_ptr<FluidSynthOutput> out(new FluidSynthOutput);
    out->m_handles = std::make_unique<Handles>();
    Handles &h = *out->m_handles;
    const auto fail = [&](const QString &what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(what, takeError(QStringLiteral("unknown error")));
        return nullptr;
    };
    h.settings = new_fluid_settings();
    if (!h.settings)
        return fail(QStringLiteral("cannot create the synthesiser settings"));
    fluid_settings_setnum(h.settings, "synth.sample-rate", kSampleRate);
    // The library's default gain of 0.2 is very quiet for a single melody.
    fluid_settings_setnum(h.settings, "synth.gain", 0.8);
    fluid_settings_setint(h.settings, "synth.reverb.active", 0);
    fluid_settings_setint(h.settings, "synth.chorus.active", 0);
    // The synthesiser is fed from the player thread and read by the audio
    // thread or the exporter: no extra threads of its own.
    fluid_settings_setint(h.settings, "synth.cpu-cores", 1);
    h.synth = new_fluid_synth(h.settings);
    if (!h.synth)
        return fail(QStringLiteral("cannot create the synthesiser"));
    const QString font = soundFont.isEmpty() ? defaultSoundFont() : soundFont;
    if (font.isEmpty()) {
        if (error)
            *error = QStringLiteral("no General MIDI soundfont is installed (install timgm6mb-soundfont)");
        return nullptr;
    }
    if (fluid_synth_sfload(h.synth, QFile::encodeName(font).constData(), 1) == FLUID_FAILED)
        return fail(QStringLiteral("cannot load the soundfont \"%1\"").arg(font));
    if (mode == Mode::RealTime) {
        h.driver = new_fluid_audio_driver(h.settings, h.synth);
        if (!h.driver)
            return fail(QStringLiteral("cannot open the sound card"));
    }
    return out;
}

FluidSynthOutput::~FluidSynthOutput() = default;

void FluidSynthOutput::send(uint8_t status, uint8_t data1, uint8_t data2)
{
    fluid_synth_t *synth = m_handles->synth;
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0x90:
        if (data2 == 0)
            fluid_synth_noteoff(synth, channel, data1);
        else
            fluid_synth_noteon(synth, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default:
        break;
    }
}

bool FluidSynthOutput::render(int frames, int16_t *out)
{
    if (m_handles->driver || frames < 0)
        return false;
    return fluid_synth_write_s16(m_handles->synth, frames, out, 0, 2, out, 1, 2) == FLUID_OK;
}

} // namespace melonta
