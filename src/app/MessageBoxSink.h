#pragma once
// Shows the messages the program must tell the user (file errors, database
// errors, missing fonts) as message boxes over the active window. One failure
// often repeats the same message many times before the program gets back to
// its event loop (a missing database fails every setting read at start-up);
// such repeats are shown once.

#include "document/UserMessages.h"

#include <QObject>
#include <QSet>

namespace melonta {

class MessageBoxSink : public MessageSink {
public:
    void showMessage(const QString &text) override;

    // How the text reaches the user; the default is a modal message box.
    virtual void present(const QString &text);

private:
    QObject m_context;
    QSet<QString> m_shownThisTurn;
    bool m_clearScheduled = false;
    int m_presenting = 0;
};

} // namespace melonta
