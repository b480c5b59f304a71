#include "ui/single_instance.h"
#include "support/temp_dir.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <future>

namespace tarnwick::test {
namespace {

// A later launch runs in another process; here its side runs on another thread, so that the
// instance's event loop can answer while the launch waits.
bool launchAgain(const QString& path) {
    auto launch = std::async(std::launch::async, [path] { return SingleInstance(path).activateRunning(); });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return launch.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    return launch.get();
}

TEST(SingleInstance, ALaterLaunchRaisesTheRunningOneAndLeaves) {
    TempDir runtime;
    const QString path = QString::fromStdString(runtime / "tarnwick.instance");
    EXPECT_FALSE(launchAgain(path));

    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    QSignalSpy raised(&running, &SingleInstance::activationRequested);
    EXPECT_TRUE(launchAgain(path));
    EXPECT_TRUE(raised.count() == 1 || raised.wait(5000));
    EXPECT_EQ(raised.count(), 1);
}

TEST(SingleInstance, ALaterLaunchHandsOverTheFolderItNames) {
    TempDir runtime;
    const QString path = QString::fromStdString(runtime / "tarnwick.instance");
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    QSignalSpy folders(&running, &SingleInstance::folderRequested);
    QSignalSpy raised(&running, &SingleInstance::activationRequested);
    // Any byte a path may hold arrives unchanged, line breaks too.
    const QString folder = QStringLiteral("/home/me/Down loads/\u00e9t\u00e9\nsecond line");
    auto launch = std::async(std::launch::async, [&] { return SingleInstance(path).activateRunning(folder); });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return launch.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    EXPECT_TRUE(launch.get());
    EXPECT_TRUE(raised.count() == 1 || raised.wait(5000));
    ASSERT_EQ(folders.count(), 1);
    EXPECT_EQ(folders.front().front().toString(), folder);
}

TEST(SingleInstance, ASocketLeftByACrashedInstanceIsReplaced) {
    TempDir runtime;
    const QString path = QString::fromStdString(runtime / "tarnwick.instance");
    {
        // Listening and vanishing without cleaning up leaves the socket file behind.
        QLocalServer crashed;
        crashed.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(crashed.listen(path));
        crashed.close();
        writeFile(path.toStdString(), "");
    }
    EXPECT_FALSE(launchAgain(path));
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    EXPECT_TRUE(launchAgain(path));
}

TEST(SingleInstance, OnlyTheActivationRequestRaises) {
    TempDir runtime;
    const QString path = QString::fromStdString(runtime / "tarnwick.instance");
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    QSignalSpy raised(&running, &SingleInstance::activationRequested);
    auto other = std::async(std::launch::async, [path] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(5000)) return false;
        socket.write("quit\n");
        socket.waitForBytesWritten(5000);
        socket.waitForDisconnected(5000);
        return true;
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return other.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    EXPECT_TRUE(other.get());
    QTest::qWait(50);
    EXPECT_EQ(raised.count(), 0);
}

}  // namespace
}  // namespace tarnwick::test
