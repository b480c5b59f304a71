// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/single_instance.h"
#include "support/temp_dir.h"
#include "ui/private_socket.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <cstring>
#include <functional>
#include <future>
#include <optional>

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

// Sends an activation request of this user's own and waits until the instance raises for it: whatever
// reached the instance before has been handled by then. Whether that request raised alone.
bool activatedAfter(const QString& path, const QSignalSpy& raised) {
    const qsizetype before = raised.count();
    auto own = std::async(std::launch::async, [path] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(5000)) return;
        socket.write("activate\n");
        socket.waitForBytesWritten(5000);
        socket.waitForReadyRead(5000);
    });
    const bool raisedOnce = QTest::qWaitFor([&] { return raised.count() > before; }, 10000);
    const bool ended =
        QTest::qWaitFor([&] { return own.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return ended && raisedOnce && before == 0 && raised.count() == 1;
}

TEST(SingleInstance, OnlyTheActivationRequestRaises) {
    TempDir runtime;
    const QString path = QString::fromStdString(runtime / "tarnwick.instance");
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    QSignalSpy raised(&running, &SingleInstance::activationRequested);
    // Not a request, a token that is not Base64, a token with a space or a line break in it, a field
    // too many, a folder that is not absolute.
    for (const QByteArray& request :
         {QByteArray("quit\n"), QByteArray("activate %%%\n"), "activate " + QByteArray("a b").toBase64() + "\n",
          "activate " + QByteArray("a\nb").toBase64() + "\n", QByteArray("activate dG9r dG9r\n"),
          "open " + QByteArray("relative").toBase64() + "\n"}) {
        SCOPED_TRACE(request.toStdString());
        auto other = std::async(std::launch::async, [path, request] {
            QLocalSocket socket;
            socket.connectToServer(path);
            if (!socket.waitForConnected(5000)) return false;
            socket.write(request);
            socket.waitForBytesWritten(5000);
            socket.waitForDisconnected(5000);
            return true;
        });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return other.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
        EXPECT_TRUE(other.get());
        // A request sent after that one was read raises once: only this one.
        EXPECT_TRUE(activatedAfter(path, raised));
        raised.clear();
    }
}

// Sets or unsets one environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SingleInstance, ALaterLaunchHandsOverTheActivationTokenItWasStartedWith) {
    TempDir runtime;
    const QString path = QString::fromStdString(runtime / "tarnwick.instance");
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    const struct {
        std::optional<std::string> wayland;  // XDG_ACTIVATION_TOKEN
        std::optional<std::string> x11;      // DESKTOP_STARTUP_ID
        QString folder;
        QByteArray handed;
    } cases[] = {
        {"kwin-7f3a_TIME123", std::nullopt, {}, "kwin-7f3a_TIME123"},
        {"gnome-shell/Tarnwick/4242-0-host_TIME99", "x11-id", "/home/me/Downloads",
         "gnome-shell/Tarnwick/4242-0-host_TIME99"},
        {std::nullopt, "xfce4-panel-1234-host-tarnwick-0_TIME5678", {}, "xfce4-panel-1234-host-tarnwick-0_TIME5678"},
        {std::nullopt, std::nullopt, "/home/me/Downloads", ""},
        // An empty variable, or one holding a line break, hands over nothing rather than a broken request.
        {"", std::nullopt, {}, ""},
        {"two\nlines", std::nullopt, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handed.toStdString());
        ScopedEnv wayland("XDG_ACTIVATION_TOKEN", c.wayland);
        ScopedEnv x11("DESKTOP_STARTUP_ID", c.x11);
        QSignalSpy raised(&running, &SingleInstance::activationRequested);
        QSignalSpy folders(&running, &SingleInstance::folderRequested);
        auto launch = std::async(std::launch::async, [&] {
            return SingleInstance(path).activateRunning(c.folder, SingleInstance::launchToken());
        });
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return launch.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
        EXPECT_TRUE(launch.get());
        ASSERT_TRUE(raised.count() == 1 || raised.wait(5000));
        EXPECT_EQ(raised.front().front().toByteArray(), c.handed);
        EXPECT_EQ(folders.count(), c.folder.isEmpty() ? 0 : 1);
    }
}

TEST(SingleInstance, OnlyAFolderOfOurOwnThatNobodyElseMayEnterIsPrivate) {
    TempDir root;
    const uid_t me = ::geteuid();
    const struct {
        const char* name;
        mode_t mode;  // 0: made some other way below
        bool isPrivate;
    } table[] = {
        {"private", 0700, true},
        {"readable by others", 0755, false},
        {"group writable", 0770, false},
        {"sticky and shared", 01777, false},
        {"missing", 0, false},
        {"a file", 0, false},
        {"a link to a private folder", 0, false},
    };
    makeDir(root / "linked");
    ::chmod((root / "linked").c_str(), 0700);
    ::symlink((root / "linked").c_str(), (root / "a link to a private folder").c_str());
    writeFile(root / "a file", "");
    ::chmod((root / "a file").c_str(), 0700);
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const std::string path = root / row.name;
        if (row.mode) {
            makeDir(path);
            ASSERT_EQ(::chmod(path.c_str(), row.mode), 0);
        }
        EXPECT_EQ(isPrivateFolder(QString::fromStdString(path), me), row.isPrivate);
    }
    // A folder of another user is not ours, however private.
    EXPECT_FALSE(isPrivateFolder(QString::fromStdString(root / "private"), me + 1));
}

TEST(SingleInstance, TheSocketNeverFallsBackToTheSharedTemporaryFolder) {
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    const std::string fallbackName = std::string("runtime-") + account->pw_name;

    struct Case {
        const char* what;
        bool runtimeSet;                              // XDG_RUNTIME_DIR points at <tmp>/session
        std::function<void(const TempDir&)> prepare;  // what the shared temporary folder holds
        const char* expectedFolder;                   // under <tmp>; nullptr: no socket at all
    };
    const Case cases[] = {
        {"the session's runtime folder", true,
         [](const TempDir& tmp) {
             makeDir(tmp / "session");
             ::chmod((tmp / "session").c_str(), 0700);
         },
         "session"},
        {"no session folder: the private one made in the temporary folder", false, [](const TempDir&) {},
         fallbackName.c_str()},
        {"no session folder, its fallback a link into the shared folder", false,
         [&fallbackName](const TempDir& tmp) { ::symlink(tmp.path().c_str(), (tmp / fallbackName).c_str()); },
         nullptr},
        {"a session folder others can enter, its fallback a link", true,
         [&fallbackName](const TempDir& tmp) {
             makeDir(tmp / "session");
             ::chmod((tmp / "session").c_str(), 0755);
             ::symlink(tmp.path().c_str(), (tmp / fallbackName).c_str());
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        c.prepare(tmp);
        ScopedEnv temporary("TMPDIR", tmp.path());
        ScopedEnv runtime("XDG_RUNTIME_DIR",
                          c.runtimeSet ? std::optional<std::string>(tmp / "session") : std::nullopt);
        const QString path = SingleInstance::defaultSocketPath();
        if (!c.expectedFolder) {
            EXPECT_TRUE(path.isEmpty()) << path.toStdString();
            // Without a private place nothing listens, and nothing is asked.
            SingleInstance instance(path);
            EXPECT_FALSE(instance.listen());
            EXPECT_FALSE(instance.activateRunning());
        } else {
            EXPECT_EQ(path.toStdString(), tmp / c.expectedFolder + "/tarnwick.instance");
        }
    }
}

TEST(SingleInstance, AFallbackFolderTakenByAnotherUserIsNotUsed) {
    if (::geteuid() != 0) GTEST_SKIP() << "making a folder of another user needs root";
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    TempDir tmp;
    const std::string taken = tmp / (std::string("runtime-") + account->pw_name);
    makeDir(taken);
    ASSERT_EQ(::chmod(taken.c_str(), 0700), 0);
    ASSERT_EQ(::chown(taken.c_str(), 54321, 54321), 0);
    ScopedEnv temporary("TMPDIR", tmp.path());
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(SingleInstance::defaultSocketPath(), QString());
}

// Another local user's process, run in a child that gives up root. It reports through its exit code;
// 77 means it could not become that user.
constexpr uid_t otherUser = 54321;
constexpr int cannotSwitchUser = 77;

pid_t runAsOtherUser(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::alarm(20);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(otherUser, otherUser, otherUser) != 0 ||
        ::setresuid(otherUser, otherUser, otherUser) != 0)
        ::_exit(cannotSwitchUser);
    ::_exit(body());
}

// The child's exit code, while this process keeps answering on its event loop.
int exitCode(pid_t pid) {
    int status = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20000));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

sockaddr_un socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// Whether a line arrives on `fd` within five seconds.
bool lineArrives(int fd) {
    pollfd wait{fd, POLLIN, 0};
    char buffer[64];
    return ::poll(&wait, 1, 5000) == 1 && ::read(fd, buffer, sizeof buffer) > 0;
}

// A folder any local user may write, as the shared temporary folder is.
std::string sharedFolder(const TempDir& root) {
    ::chmod(root.path().c_str(), 0755);
    const std::string shared = root / "shared";
    makeDir(shared);
    ::chmod(shared.c_str(), 01777);
    return shared;
}

TEST(SingleInstance, ALaunchDoesNotBelieveAListenerOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    TempDir root;
    const std::string path = sharedFolder(root) + "/tarnwick.instance";
    const pid_t impostor = runAsOtherUser([path] {
        // Listen under a scratch name and move it in place, so that a launch never meets a socket
        // that is not listening yet.
        const std::string scratch = path + ".new";
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = socketAddress(scratch);
        ::umask(0);
        if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(server, 4) != 0 || ::rename(scratch.c_str(), path.c_str()) != 0)
            return 2;
        const int client = ::accept(server, nullptr, nullptr);
        if (client < 0) return 2;
        if (!lineArrives(client)) return 0;
        ::send(client, "ok\n", 3, MSG_NOSIGNAL);
        return 1;  // it was asked, and answered
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return exists(path); }, 10000));
    const bool answered = SingleInstance(QString::fromStdString(path)).activateRunning();
    const int code = exitCode(impostor);
    if (code == cannotSwitchUser) GTEST_SKIP() << "cannot switch to another user here";
    EXPECT_FALSE(answered);
    EXPECT_EQ(code, 0) << "the other user's listener was sent the request";
}

TEST(SingleInstance, TheInstanceDoesNotObeyAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    TempDir root;
    const std::string path = sharedFolder(root) + "/tarnwick.instance";
    SingleInstance running(QString::fromStdString(path));
    ASSERT_TRUE(running.listen());
    // As if the socket's own permissions had been opened up: the peer check must hold on its own.
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);
    QSignalSpy raised(&running, &SingleInstance::activationRequested);
    const pid_t other = runAsOtherUser([path] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = socketAddress(path);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 2;
        ::send(fd, "activate\n", 9, MSG_NOSIGNAL);
        return lineArrives(fd) ? 1 : 0;
    });
    const int code = exitCode(other);
    if (code == cannotSwitchUser) GTEST_SKIP() << "cannot switch to another user here";
    EXPECT_EQ(code, 0) << "the other user's request was answered";
    EXPECT_TRUE(activatedAfter(QString::fromStdString(path), raised));
}

}  // namespace
}  // namespace tarnwick::test
