#pragma once
// The play commands of a score view (play all, play the selection): builds
// the schedule on this thread, shows the sounding cells inverted in the view
// and runs the play dialog until the performance ends. One player serves the
// whole program; its output is opened at the first performance, and a
// failure to open it is shown once.

#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace melonta {

class CMelontaView;
class MidiPlayer;

class Playback final : public QObject {
    Q_OBJECT
public:
    // The program's player (made on first use, owned by the application
    // object, so it ends before the application does).
    static Playback &instance();

    MidiPlayer &player();
    // Opens the output the first time; an error is shown once, after which
    // performances run silently.
    void openOutput(QWidget *parent);
    // The error text of a failed open, empty otherwise.
    QString outputError() const { return m_outputError; }

    // Runs a performance of the view's score (all of it, or the selected
    // cells) and returns when the play dialog has closed.
    void play(CMelontaView &view, bool selectionOnly, QWidget *parent);

    // Whether the view allows the command: play all always, play the
    // selection only when caret and anchor differ.
    static bool canPlay(const CMelontaView &view, bool selectionOnly);

private:
    explicit Playback(QObject *parent);
    ~Playback() override;

    std::unique_ptr<MidiPlayer> m_player;
    bool m_outputTried = false;
    QString m_outputError;
};

} // namespace melonta
