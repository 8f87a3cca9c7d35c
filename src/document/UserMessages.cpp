#include "document/UserMessages.h"

#include <cstdio>

namespace melonta {
namespace {

class StderrSink final : public MessageSink {
public:
    void showMessage(const QString &text) override { std::fprintf(stderr, "melonta: %s\n", text.toUtf8().constData()); }
};

StderrSink g_stderrSink;
MessageSink *g_sink = &g_stderrSink;

} // namespace

void UserMessages::show(const QString &text) { g_sink->showMessage(text); }

void UserMessages::setSink(MessageSink *sink) { g_sink = sink ? sink : &g_stderrSink; }

} // namespace melonta
