// Only one editor runs at a time: the lock named Melonta in the runtime
// folder is held by the first and refused to the second, and a lock left by
// a dead process does not block a new start.
#include "app/SingleInstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace melonta {
namespace {

TEST(SingleInstanceGuardTest, secondInstanceIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstanceGuard>(dir.path());
    EXPECT_EQ(first->acquire(), SingleInstanceGuard::Result::Acquired);
    EXPECT_EQ(QFileInfo(first->lockFilePath()).fileName(), QStringLiteral("Melonta"));

    SingleInstanceGuard second(dir.path());
    EXPECT_EQ(second.acquire(), SingleInstanceGuard::Result::AlreadyRunning);
    first.reset();
    EXPECT_EQ(second.acquire(), SingleInstanceGuard::Result::Acquired);
}

TEST(SingleInstanceGuardTest, lockOfAProcessThatIsGoneIsTakenOver)
{
    QTemporaryDir dir;
    QFile stale(QDir(dir.path()).filePath(QStringLiteral("Melonta")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("2147483000\nmelonta\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    SingleInstanceGuard guard(dir.path());
    EXPECT_EQ(guard.acquire(), SingleInstanceGuard::Result::Acquired);
}

TEST(SingleInstanceGuardTest, unusableFolderIsAFailureNotASecondInstance)
{
    SingleInstanceGuard guard(QStringLiteral("/nonexistent-melonta-folder/deeper"));
    EXPECT_EQ(guard.acquire(), SingleInstanceGuard::Result::Failed);
}

TEST(SingleInstanceGuardTest, messagesNameTheProgram)
{
    EXPECT_EQ(SingleInstanceGuard::message(SingleInstanceGuard::Result::AlreadyRunning, QStringLiteral("melonta")),
              QStringLiteral("本程序已经有一个实例在运行~!若不能正常关闭请通过任务管理器将melonta的任务结束."));
    EXPECT_EQ(SingleInstanceGuard::message(SingleInstanceGuard::Result::Failed, QStringLiteral("melonta")),
              QStringLiteral("创建互斥对象失败。"));
    EXPECT_TRUE(SingleInstanceGuard::message(SingleInstanceGuard::Result::Acquired, {}).isEmpty());
}

} // namespace
} // namespace melonta
