#pragma once
// Shows the messages the program must tell the user (file errors, database
// errors, missing fonts) as message boxes over the active window.

#include "document/UserMessages.h"

namespace melonta {

class MessageBoxSink final : public MessageSink {
public:
    void showMessage(const QString &text) override;
};

} // namespace melonta
