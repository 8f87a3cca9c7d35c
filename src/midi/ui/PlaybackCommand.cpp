#include "midi/ui/PlaybackCommand.h"

#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "midi/MidiOutput.h"
#include "midi/MidiPlayer.h"
#include "midi/ScoreToMidi.h"
#include "midi/ui/PlayDialog.h"
#include "score/CMelontaDoc.h"
#include "view/CMelontaView.h"
#include "view/editing/ScoreEditor.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>

namespace melonta {
namespace {

// The view's side of a performance: every call from the player thread runs
// on the user interface thread and returns when the view has followed.
class ViewHighlighter final : public PlaybackView {
public:
    explicit ViewHighlighter(CMelontaView &view)
        : m_view(&view)
    {
    }

    void highlightCell(int cell, int channel) override
    {
        QMetaObject::invokeMethod(
            m_view, [this, cell, channel] { show(cell, channel); }, Qt::BlockingQueuedConnection);
    }

    void performanceOver() override
    {
        QMetaObject::invokeMethod(
            m_view, [this] { clear(); }, Qt::BlockingQueuedConnection);
    }

    static void clearSlots(ScoreEditor &editor)
    {
        for (int slot = 0; slot < ScoreEditor::kHighlightSlots; ++slot)
            editor.setPlayHighlight(slot, -1);
    }

private:
    void show(int cell, int channel)
    {
        const ScoreText &text = m_view->document()->text();
        if (cell < 0 || cell >= text.cellCount())
            return;
        // The cell's bottom-right corner is brought into the window with one
        // cell's width and height to spare.
        const Box &box = text.cell(cell).box;
        const QPoint topLeft = m_view->toDevice(QPointF(box.left, box.top));
        const QPoint bottomRight = m_view->toDevice(QPointF(box.right, box.bottom));
        const QSize size(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y());
        m_view->scrollIntoView(QRect(topLeft, size * 2));
        m_view->editor().setPlayHighlight(channel, cell);
    }

    void clear() { clearSlots(m_view->editor()); }

    QPointer<CMelontaView> m_view;
};

} // namespace

Playback::Playback(QObject *parent)
    : QObject(parent)
    , m_player(std::make_unique<MidiPlayer>())
{
}

Playback::~Playback() = default;

Playback &Playback::instance()
{
    static QPointer<Playback> playback;
    if (!playback)
        playback = new Playback(QCoreApplication::instance());
    return *playback;
}

MidiPlayer &Playback::player() { return *m_player; }

void Playback::openOutput(QWidget *parent)
{
    if (m_outputTried)
        return;
    m_outputTried = true;
    if (qEnvironmentVariable("MELONTA_MIDI_OUTPUT") == QLatin1String("none"))
        return; // asked to play silently (scripted runs)
    QString error;
    std::shared_ptr<MidiOutput> output = openDefaultMidiOutput(QString(), &error);
    if (!output) {
        m_outputError = error;
        QMessageBox::warning(parent, QStringLiteral("Melonta"),
                             QStringLiteral("无法打开MIDI输出设备，乐曲将无声播放。\n%1").arg(error));
        return;
    }
    m_player->setOutput(std::move(output));
}

bool Playback::canPlay(const CMelontaView &view, bool selectionOnly)
{
    if (!selectionOnly)
        return true;
    const ScoreText &text = view.document()->text();
    return text.caret() != text.anchor();
}

void Playback::play(CMelontaView &view, bool selectionOnly, QWidget *parent)
{
    if (m_player->isRunning() || !canPlay(view, selectionOnly))
        return;
    openOutput(parent);

    CMelontaDoc &document = *view.document();
    const ScoreToMidi::CellRange range
        = selectionOnly ? ScoreToMidi::selectedCells(document.text()) : ScoreToMidi::allCells(document.text());
    // Everything the thread will read is built here, from the glyph tables
    // of this thread, into a schedule nobody changes afterwards.
    auto schedule
        = std::make_shared<const MidiSchedule>(ScoreToMidi::buildSchedule(document, range, TextServices::glyphs()));

    ViewHighlighter::clearSlots(view.editor());
    ViewHighlighter highlighter(view);
    PlayDialog dialog(*m_player, parent);
    m_player->reset(&highlighter, &dialog);
    view.hideCaret();
    m_player->start(std::move(schedule));
    dialog.exec();
    // exec() returns only after the player has ended; a stray end (the
    // dialog closed by other means) still waits for the thread.
    m_player->stop();
    while (m_player->isRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    m_player->wait();
    m_player->reset(nullptr, nullptr);
    view.placeCaret();
}

} // namespace melonta
