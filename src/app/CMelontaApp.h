#pragma once
// The application object: runs the start-up in its fixed order (message
// boxes, single-instance guard, notation fonts, glyph tables, installed
// fonts, settings, main window with splash, command line) and owns the
// process-wide objects for the whole run. A later start of the program hands
// its files to this one (SingleInstanceGuard), which opens them.

#include <QStringList>
#include <memory>

namespace melonta {

class AutoSaver;
class CMainFrame;
class MessageBoxSink;
class ProgramServices;
class SingleInstanceGuard;

class CMelontaApp final {
public:
    CMelontaApp();
    ~CMelontaApp();
    CMelontaApp(const CMelontaApp &) = delete;
    CMelontaApp &operator=(const CMelontaApp &) = delete;

    // Everything up to the shown main window; false when the program must
    // not run (another instance, no main window). arguments: the program's
    // arguments after its name.
    bool initInstance(const QStringList &arguments);
    // The program's exit code when initInstance() answered false: 0 when the
    // files were handed to the editor that runs already, 1 otherwise.
    int exitCode() const { return m_exitCode; }
    CMainFrame *mainFrame() const { return m_frame.get(); }
    SingleInstanceGuard *instanceGuard() const { return m_guard.get(); }

private:
    // Scores handed over by a later start: opened once the window exists.
    void openHandedFiles(const QStringList &paths);

    int m_exitCode = 1;
    QStringList m_handedFiles;
    std::unique_ptr<MessageBoxSink> m_sink;
    std::unique_ptr<SingleInstanceGuard> m_guard;
    std::unique_ptr<ProgramServices> m_services;
    std::unique_ptr<CMainFrame> m_frame;
    // Declared after the frame, so it goes first, while the windows exist.
    std::unique_ptr<AutoSaver> m_autoSaver;
};

} // namespace melonta
