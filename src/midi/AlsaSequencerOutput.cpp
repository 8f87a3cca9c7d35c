/*
 * Opens an ALSA sequencer client for output only, gives it one readable port, resolves the
 * requested destination, and connects the two. send then turns short MIDI messages into sequencer
 * events delivered straight to the connected port. Handles owns the sequencer handle, so every
 * early return from open frees the half-built output and closes the sequencer.
 */
#include "midi/AlsaSequencerOutput.h"

#include <QByteArray>
#include <alsa/asoundlib.h>

namespace melonta {

struct AlsaSequencerOutput::Handles {
    snd_seq_t *seq = nullptr;
    int port = -1;
    ~Handles()
    {
        if (seq)
            snd_seq_close(seq);
    }
};

std::unique_ptr<AlsaSequencerOutput> AlsaSequencerOutput::open(const QString &port, QString *error)
{
    std::unique_ptr<AlsaSequencerOutput> out(new AlsaSequencerOutput);
    out->m_handles = std::make_unique<Handles>();
    Handles &h = *out->m_handles;
    // Returns null, which drops out, and the Handles destructor then closes any sequencer already
    // opened. The ALSA code becomes readable text through snd_strerror.
    const auto fail = [&](const QString &what, int code) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(snd_strerror(code)));
        return nullptr;
    };
    if (const int rc = snd_seq_open(&h.seq, "default", SND_SEQ_OPEN_OUTPUT, 0); rc < 0) {
        // Cleared so that the destructor never calls snd_seq_close on a handle that failed to
        // open.
        h.seq = nullptr;
        return fail(QStringLiteral("cannot open the ALSA sequencer"), rc);
    }
    snd_seq_set_client_name(h.seq, "Melonta");
    // Answers the new port number or a negative ALSA error code, which fail turns into text.
    h.port = snd_seq_create_simple_port(h.seq, "Melonta playback", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (h.port < 0)
        return fail(QStringLiteral("cannot create an ALSA sequencer port"), h.port);
    snd_seq_addr_t address;
    const QByteArray name = port.toLocal8Bit();
    if (const int rc = snd_seq_parse_address(h.seq, &address, name.constData()); rc < 0)
        return fail(QStringLiteral("no ALSA sequencer port \"%1\"").arg(port), rc);
    if (const int rc = snd_seq_connect_to(h.seq, h.port, address.client, address.port); rc < 0)
        return fail(QStringLiteral("cannot connect to the ALSA sequencer port \"%1\"").arg(port), rc);
    // Built from the parsed numeric address, so a port given by client name still appears as, for
    // example, "ALSA 128:0".
    out->m_name = QStringLiteral("ALSA %1:%2").arg(address.client).arg(address.port);
    return out;
}

AlsaSequencerOutput::~AlsaSequencerOutput() = default;

void AlsaSequencerOutput::send(uint8_t status, uint8_t data1, uint8_t data2)
{
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_seq_ev_set_source(&ev, m_handles->port);
    // Addressed to all subscribers, which here means the port connected in open. With direct set,
    // the event skips the sequencer queue.
    snd_seq_ev_set_subs(&ev);
    snd_seq_ev_set_direct(&ev);
    const int channel = status & 0x0F;
    // The high nibble picks the message kind and the low nibble the channel: 0x93 is a note on,
    // channel 3. Other kinds, such as pitch bend 0xE0, are dropped.
    switch (status & 0xF0) {
    case 0x80:
        snd_seq_ev_set_noteoff(&ev, channel, data1, data2);
        break;
    case 0x90:
        snd_seq_ev_set_noteon(&ev, channel, data1, data2);
        break;
    case 0xB0:
        snd_seq_ev_set_controller(&ev, channel, data1, data2);
        break;
    case 0xC0:
        snd_seq_ev_set_pgmchange(&ev, channel, data1);
        break;
    default:
        return;
    }
    // Sent at once, without the output buffer, so no drain call is needed.
    snd_seq_event_output_direct(m_handles->seq, &ev);
}

} // namespace melonta
