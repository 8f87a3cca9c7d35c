#pragma once
// Messages the user must see (database errors, missing fonts, file errors)
// go through one sink: the editor shows a message box, headless runs print
// one line to stderr, tests record them.

#include <QString>

namespace melonta {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void showMessage(const QString &text) = 0;
};

class UserMessages {
public:
    static void show(const QString &text);
    // nullptr restores the default sink, which prints to stderr.
    static void setSink(MessageSink *sink);
};

} // namespace melonta
