// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/folder_monitor.h"

#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tarnwick {
namespace {

using test::TempDir;

// Runs the event loop for `ms` milliseconds.
void pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    // Runs for the whole time whether or not events come; the 5 ms sleep keeps the loop from
    // spinning.
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// Runs the event loop until `done` holds or the (generous) time is up.
bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    // done is checked before each round, so a condition that already holds returns at once without
    // processing any event.
    while (!done()) {
        // Returns false when the time runs out; callers wrap the result in ASSERT or EXPECT.
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Runs the event loop until every batch already begun would have been delivered: a monitor of its own,
// on a folder nothing else watches, is shown one change now and calls one latency later, after any
// batch that began before.
void settle() {
    // A fresh folder, so the write below reaches no other monitor.
    TempDir quiet;
    bool called = false;
    auto witness = FolderMonitor::create(quiet.path(), [&] { called = true; });
    // An ASSERT here ends only settle, not the calling test, but the failure is still recorded.
    ASSERT_TRUE(witness);
    test::writeFile(quiet / "now", "x");
    // The witness and its folder are destroyed on return.
    ASSERT_TRUE(waitFor([&] { return called; }));
}

int openDescriptors() {
    int count = 0;
    // Each call counts the entry for the DIR it opens itself, so comparisons between two counts
    // still hold.
    DIR* dir = ::opendir("/proc/self/fd");
    while (dirent* item = ::readdir(dir))
        if (item->d_name[0] != '.') ++count;
    ::closedir(dir);
    return count;
}

void append(const std::string& path, std::string_view bytes) {
    // O_APPEND makes each write extend the file, and O_CREAT lets the first append create it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// A watched Downloads folder holding one file, inside its own temporary root so that siblings and
// destinations can be made outside the watched folder.
struct Watched {
    TempDir root;
    std::string folder = root / "Downloads";
    int calls = 0;
    std::unique_ptr<FolderMonitor> monitor;

    Watched() {
        test::makeDir(folder);
        test::writeFile(folder + "/existing.txt", "hello");
        // create can return null, so every test checks monitor before using it; calls counts every
        // notification.
        monitor = FolderMonitor::create(folder, [this] { ++calls; });
    }
    std::string in(std::string_view name) const { return folder + "/" + std::string(name); }
};

TEST(FolderMonitor, BurstOfChangesGivesOneCall) {
    Watched w;
    ASSERT_TRUE(w.monitor);
    // Nothing is read until the loop runs, so all fifty changes reach the monitor as one batch.
    for (int i = 0; i < 50; ++i) test::writeFile(w.in("file " + std::to_string(i)), "x");
    ASSERT_TRUE(waitFor([&] { return w.calls > 0; }));
    // After settle, any later batch would already have arrived, so exactly one call shows the
    // burst was merged.
    settle();
    EXPECT_EQ(w.calls, 1);
}

TEST(FolderMonitor, EveryKindOfChangeIsReported) {
    struct Case {
        const char* what;
        std::function<void(Watched&)> change;
    };
    // Each case runs on a fresh Watched; a single call is enough to pass.
    const Case cases[] = {
        {"add", [](Watched& w) { test::writeFile(w.in("new.pdf"), "%PDF"); }},
        {"remove", [](Watched& w) { ::unlink(w.in("existing.txt").c_str()); }},
        {"rename inside", [](Watched& w) { ::rename(w.in("existing.txt").c_str(), w.in("b.txt").c_str()); }},
        {"append", [](Watched& w) { append(w.in("existing.txt"), " again"); }},
        {"permissions", [](Watched& w) { ::chmod(w.in("existing.txt").c_str(), 0600); }},
        {"extended attribute", [](Watched& w) { test::setXattr(w.in("existing.txt"), "user.x", "1"); }},
        // The application's own filing: an exclusive rename into a folder outside the watched one.
        {"own move out",
         [](Watched& w) {
             test::makeDir(w.root / "Elsewhere");
             // RENAME_NOREPLACE makes the rename fail rather than overwrite an existing file.
             ASSERT_EQ(::renameat2(AT_FDCWD, w.in("existing.txt").c_str(), AT_FDCWD,
                                   (w.root / "Elsewhere/existing.txt").c_str(), RENAME_NOREPLACE),
                       0);
         }},
        {"own move into a subfolder",
         [](Watched& w) {
             test::makeDir(w.in("Filed"));
             ::rename(w.in("existing.txt").c_str(), w.in("Filed/existing.txt").c_str());
         }},
        {"folder moved", [](Watched& w) { ::rename(w.folder.c_str(), (w.root / "Moved").c_str()); }},
        {"folder deleted",
         [](Watched& w) {
             ::unlink(w.in("existing.txt").c_str());
             ASSERT_TRUE(waitFor([&] { return w.calls > 0; }));  // the unlink's own call
             // Resetting the count makes the final wait depend on the rmdir's own call, not on the
             // unlink's.
             w.calls = 0;
             ASSERT_EQ(::rmdir(w.folder.c_str()), 0);
         }},
        {"folder replaced by another with its name",
         [](Watched& w) {
             test::makeDir(w.root / "Other");
             ::rename(w.folder.c_str(), (w.root / "Moved").c_str());
             ASSERT_TRUE(waitFor([&] { return w.calls > 0; }));  // the move's own call
             // Resetting the count makes the final wait depend on the new folder arriving at the
             // path.
             w.calls = 0;
             ::rename((w.root / "Other").c_str(), w.folder.c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Watched w;
        ASSERT_TRUE(w.monitor);
        c.change(w);
        EXPECT_TRUE(waitFor([&] { return w.calls > 0; }));
    }
}

// The watch belongs to the path: a folder that takes the path is watched, one that leaves it is not.
TEST(FolderMonitor, FolderThatReappearsAtThePathIsWatched) {
    struct Case {
        const char* what;
        std::function<void(Watched&)> goAway;
    };
    const Case cases[] = {
        {"moved away", [](Watched& w) { ::rename(w.folder.c_str(), (w.root / "Moved").c_str()); }},
        {"deleted",
         [](Watched& w) {
             ::unlink(w.in("existing.txt").c_str());
             ::rmdir(w.folder.c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Watched w;
        ASSERT_TRUE(w.monitor);
        c.goAway(w);
        // The first call reports the folder leaving the path; the second, below, reports a folder
        // taking it again.
        ASSERT_TRUE(waitFor([&] { return w.calls >= 1; }));
        test::makeDir(w.folder);
        ASSERT_TRUE(waitFor([&] { return w.calls >= 2; }));
        test::writeFile(w.in("new.pdf"), "%PDF");
        // Changes inside the new folder are reported, so the watch has followed the path to it.
        EXPECT_TRUE(waitFor([&] { return w.calls >= 3; }));
        append(w.in("new.pdf"), " more");
        EXPECT_TRUE(waitFor([&] { return w.calls >= 4; }));
    }
}

TEST(FolderMonitor, FolderThatLeftThePathIsNoLongerReported) {
    struct Case {
        const char* what;
        std::string watched;  // below the temporary folder
        std::string away;     // to rename, and where it goes
        std::string awayTo;
        std::string movedFolder;  // where the watched folder is afterwards
    };
    // In the second case the watched folder itself is untouched; only its parent is renamed.
    const Case cases[] = {
        {"the folder moved", "Downloads", "Downloads", "Moved", "Moved"},
        {"a folder above it moved", "Parent/Downloads", "Parent", "Gone", "Gone/Downloads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        test::makeDir(root / "Parent");
        test::makeDir(root / c.watched);
        int calls = 0;
        auto monitor = FolderMonitor::create(root / c.watched, [&] { ++calls; });
        ASSERT_TRUE(monitor);
        ASSERT_EQ(::rename((root / c.away).c_str(), (root / c.awayTo).c_str()), 0);
        // Nothing inside tells of a folder above moving: the first change there shows it is gone.
        test::writeFile(root / c.movedFolder + "/first.txt", "x");
        ASSERT_TRUE(waitFor([&] { return calls >= 1; }));
        settle();
        const int reported = calls;
        // The first change in the moved folder gives exactly one call, and none follows.
        EXPECT_EQ(reported, 1);
        test::writeFile(root / c.movedFolder + "/second.txt", "x");
        append(root / c.movedFolder + "/first.txt", "more");
        ::unlink((root / c.movedFolder + "/first.txt").c_str());
        settle();
        // A write, an append and a delete in the folder that left the path add no call.
        EXPECT_EQ(calls, reported);
    }
}

TEST(FolderMonitor, EverySpellingOfThePathSeesAppends) {
    TempDir root;
    test::makeDir(root / "Downloads");
    test::makeDir(root / "Downloads/sub");
    // A trailing dot, trailing slash, doubled slash, a .. step and a leading ./ all name the same
    // folder.
    for (const std::string& spelling : {root / "Downloads/.", root / "Downloads/", root / "Downloads//",
                                        root / "Downloads/sub/..", root / "./Downloads"}) {
        SCOPED_TRACE(spelling);
        test::writeFile(root / "Downloads/file.txt", "x");
        int calls = 0;
        auto monitor = FolderMonitor::create(spelling, [&] { ++calls; });
        ASSERT_TRUE(monitor);
        // Appending changes no directory entry, so it is seen only if the watch covers the files
        // inside the folder.
        append(root / "Downloads/file.txt", "more");
        EXPECT_TRUE(waitFor([&] { return calls >= 1; }, 3000));
    }
}

TEST(FolderMonitor, NothingOutsideTheFolderIsReported) {
    Watched w;
    ASSERT_TRUE(w.monitor);
    // Downloads-old starts with the watched folder's name, so matching paths by prefix alone would
    // report it.
    test::writeFile(w.root / "Downloads-old", "sibling");
    test::makeDir(w.root / "Sibling");
    test::writeFile(w.root / "Sibling/a.txt", "a");
    settle();
    EXPECT_EQ(w.calls, 0);
}

TEST(FolderMonitor, FileThatKeepsGrowingStillGivesCalls) {
    Watched w;
    ASSERT_TRUE(w.monitor);
    QElapsedTimer clock;
    clock.start();
    // Appends every 50 ms for two seconds, so the writes never pause long.
    while (clock.elapsed() < 2000) {
        append(w.in("download.part"), std::string(4096, 'x'));
        pump(50);
    }
    // A timer restarted by every write would stay silent until the writes stop.
    EXPECT_GE(w.calls, 1);
}

TEST(FolderMonitor, CannotWatchWhatIsNotAFolder) {
    TempDir root;
    test::writeFile(root / "file", "x");
    // A missing path, a regular file and the empty path each give nullptr.
    for (const std::string& path : {root / "missing", root / "file", std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(FolderMonitor::create(path, [] {}), nullptr);
    }
}

TEST(FolderMonitor, NoCallAfterRelease) {
    Watched w;
    ASSERT_TRUE(w.monitor);
    test::writeFile(w.in("new.txt"), "x");
    // Waits until the monitor holds a batch that has not yet been delivered, then releases it: the
    // pending call must never come.
    ASSERT_TRUE(waitFor([&] { return w.monitor->batchPending(); }));
    w.monitor.reset();
    test::writeFile(w.in("another.txt"), "x");
    settle();
    EXPECT_EQ(w.calls, 0);
}

TEST(FolderMonitor, ReleasingLeavesNoDescriptorOpen) {
    TempDir root;
    // Counted before the monitor exists; the temporary folder is already created, so it does not
    // affect the count.
    const int before = openDescriptors();
    {
        int calls = 0;
        auto monitor = FolderMonitor::create(root.path(), [&] { ++calls; });
        ASSERT_TRUE(monitor);
        // A live monitor holds at least one descriptor of its own.
        EXPECT_GT(openDescriptors(), before);
        test::writeFile(root / "a", "x");
        ASSERT_TRUE(waitFor([&] { return calls > 0; }));
    }
    // The monitor is destroyed at the end of the block above, and the count returns to where it
    // was.
    EXPECT_EQ(openDescriptors(), before);
}

TEST(FolderMonitor, NotifyActionMayReleaseTheMonitor) {
    TempDir root;
    const int before = openDescriptors();
    int calls = 0;
    std::unique_ptr<FolderMonitor> monitor;
    // The callback destroys its own monitor by resetting the unique_ptr it captures by reference;
    // the monitor must survive this.
    monitor = FolderMonitor::create(root.path(), [&] {
        ++calls;
        monitor.reset();
    });
    ASSERT_TRUE(monitor);
    test::writeFile(root / "a", "x");
    ASSERT_TRUE(waitFor([&] { return calls > 0; }));
    EXPECT_EQ(monitor, nullptr);
    test::writeFile(root / "b", "x");
    settle();
    // Only the first write is reported; the second, made after release, gives no call.
    EXPECT_EQ(calls, 1);
    // A monitor released from inside its callback also leaves no descriptor open.
    EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace tarnwick
