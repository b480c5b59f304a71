// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/read_entry.h"
#include "scanner/read_origins.h"
#include "scanner/read_stamp.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick {
namespace {

using test::TempDir;
using test::writeFile;

timespec coarseNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

bool later(const timespec& a, std::int64_t seconds, std::int64_t nanos) {
    return a.tv_sec > seconds || (a.tv_sec == seconds && a.tv_nsec > nanos);
}

// A temporary folder on tmpfs, whatever file system holds the usual one.
std::unique_ptr<TempDir> tmpfsDir() {
    return std::make_unique<TempDir>("/dev/shm");
}

TEST(ReadStamp, MatchesLstatFieldForField) {
    TempDir onDisk;
    const auto inMemory = tmpfsDir();
    for (const TempDir* dir : {&onDisk, inMemory.get()}) {
        const std::string path = *dir / "file";
        writeFile(path, "twelve bytes");
        const auto stamp = readStamp(FileUrl::fromPath(path));
        ASSERT_TRUE(stamp);
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(stamp->device, static_cast<std::int32_t>(static_cast<std::uint32_t>(st.st_dev)));
        EXPECT_EQ(stamp->inode, st.st_ino);
        EXPECT_EQ(stamp->bytes, 12);
        EXPECT_EQ(stamp->seconds, st.st_mtim.tv_sec);
        EXPECT_EQ(stamp->nanos, st.st_mtim.tv_nsec);
        EXPECT_EQ(stamp->changeSeconds, st.st_ctim.tv_sec);
        EXPECT_EQ(stamp->changeNanos, st.st_ctim.tv_nsec);
        EXPECT_EQ(stamp->links, 1);
    }
}

TEST(ReadStamp, ChmodChangesOnlyTheChangeTime) {
    TempDir dir;
    const std::string path = dir / "file";
    writeFile(path, "content");
    const auto before = readStamp(FileUrl::fromPath(path));
    ASSERT_TRUE(before);
    // The kernel stamps times from a coarse clock; wait for it to move past the file's change time.
    while (!later(coarseNow(), before->changeSeconds, before->changeNanos)) std::this_thread::yield();
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const auto after = readStamp(FileUrl::fromPath(path));
    ASSERT_TRUE(after);
    EXPECT_NE(*after, *before);
    EXPECT_TRUE(after->identityMatches(*before));
    EXPECT_NE(std::pair(after->changeSeconds, after->changeNanos),
              std::pair(before->changeSeconds, before->changeNanos));
    EXPECT_EQ(after->links, before->links);
}

TEST(ReadStamp, CountsHardLinks) {
    TempDir dir;
    writeFile(dir / "a", "content");
    ASSERT_EQ(::link((dir / "a").c_str(), (dir / "b").c_str()), 0);
    ASSERT_EQ(::link((dir / "a").c_str(), (dir / "c").c_str()), 0);
    for (const char* name : {"a", "b", "c"}) {
        const auto stamp = readStamp(FileUrl::fromPath(dir / name));
        ASSERT_TRUE(stamp);
        EXPECT_EQ(stamp->links, 3);
    }
}

TEST(ReadEntry, ReadsStampOriginsArrivalAndKindOfANameThatIsNotUtf8) {
    TempDir dir;
    const std::string path = dir / "R\xe9port\xff.PDF";
    writeFile(path, "content");
    test::setXattr(path, whereFromsAttribute, encodeWhereFroms({"https://u@example.com/r.pdf?t=1"}));
    // An old modification time shows that the arrival is the birth time, not the modification time.
    const timespec times[2] = {{1000, 0}, {1'000'000'000, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);

    const FileUrl url{path};
    const auto entry = readEntry(url);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->url.path, path);
    EXPECT_EQ(entry->stamp, readStamp(url));
    EXPECT_EQ(entry->kind, Kind::documents);
    EXPECT_EQ(entry->origins, std::vector<std::string>{"https://example.com/r.pdf"});
    EXPECT_FALSE(entry->digest);
    EXPECT_EQ(entry->arrived, arrivedAt(url, entry->stamp));
    // ext4 and tmpfs keep a birth time: the file was born just now, long after its stated modification.
    EXPECT_GT(entry->arrived.unixSeconds(), 1'000'000'000.0 + 60);
    EXPECT_LE(entry->arrived, Instant::now());
}

TEST(ArrivedAt, FallsBackToWholeModificationSecondsWithoutABirthTime) {
    TempDir dir;
    Stamp stamp;
    stamp.seconds = 1'500'000'000;
    stamp.nanos = 999'999'999;
    EXPECT_EQ(arrivedAt(FileUrl::fromPath(dir / "gone"), stamp), Instant::fromUnix(1'500'000'000, 0));
}

TEST(ReadEntry, SkipsAPipeWithoutOpeningIt) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0644), 0);
    // Opening a pipe with no writer would block here for good.
    EXPECT_FALSE(readEntry(FileUrl::fromPath(dir / "pipe.txt")));
    EXPECT_FALSE(readStamp(FileUrl::fromPath(dir / "pipe.txt")));
}

TEST(ReadEntry, GivesTheSameEntriesFromManyThreadsAtOnce) {
    TempDir dir;
    std::vector<FileUrl> urls;
    const char* names[] = {"a.pdf", "b.zip", "c.mp4", "d.svg", "e.dmg", "f.unknownext", "g"};
    for (int i = 0; i < 70; ++i) {
        const std::string path = dir / (std::to_string(i) + names[i % 7]);
        writeFile(path, std::string(static_cast<std::size_t>(i), 'x'));
        if (i % 2) test::setXattr(path, originAttribute, "https://example.com/" + std::to_string(i));
        urls.push_back(FileUrl::fromPath(path));
    }
    std::vector<std::optional<Entry>> expected;
    for (const auto& url : urls) expected.push_back(readEntry(url));
    std::vector<std::vector<std::optional<Entry>>> results(8);
    {
        std::vector<std::jthread> threads;
        for (auto& result : results)
            threads.emplace_back([&] {
                for (const auto& url : urls) result.push_back(readEntry(url));
            });
    }
    for (const auto& result : results) EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace tarnwick
