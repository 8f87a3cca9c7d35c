// A failure that repeats one message many times in a row (every setting read
// of a missing database) shows it once; the next command's failure shows
// again.
#include "app/MessageBoxSink.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace melonta {
namespace {

// Records instead of showing; like a real message box it runs the event
// loop while "open".
class RecordingBoxSink final : public MessageBoxSink {
public:
    void present(const QString &text) override
    {
        shown << text;
        QCoreApplication::processEvents();
    }
    QStringList shown;
};

TEST(MessageBoxSinkTest, repeatsBeforeTheEventLoopRunsAreShownOnce)
{
    RecordingBoxSink sink;
    for (int i = 0; i < 30; ++i) {
        sink.showMessage(QStringLiteral("读取配置文件出错～！"));
        sink.showMessage(QStringLiteral("写入配置文件出错～！"));
    }
    EXPECT_EQ(sink.shown,
              (QStringList{QStringLiteral("读取配置文件出错～！"), QStringLiteral("写入配置文件出错～！")}));

    QCoreApplication::processEvents();
    sink.showMessage(QStringLiteral("读取配置文件出错～！"));
    EXPECT_EQ(sink.shown.size(), 3) << "a later failure is reported again";
}

} // namespace
} // namespace melonta
