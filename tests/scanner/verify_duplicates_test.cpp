// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/verify_duplicates.h"

#include "scanner/cancellation.h"
#include "scanner/content_digest.h"
#include "scanner/read_entry.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace tarnwick {
namespace {

using test::TempDir;
using test::writeFile;

// Expected digest of both empty files; the test compares it only as an opaque string.
constexpr char emptyDigest[] = "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=";

// Every content read, by file name and mode, while a test runs.
struct ReadLog {
    // record is static and gets no log argument, so it and the fixture reach the one shared log
    // through this function-local instance.
    static ReadLog& instance() {
        static ReadLog log;
        return log;
    }
    // Taken by record before each insert, so content reads reported at the same time cannot race
    // on the sets.
    std::mutex mutex;
    // Multisets, so a file read twice in one mode is counted twice, and a comparison with a set of
    // single names fails on any repeated read.
    std::multiset<std::string> sample, full;

    // Only the file name is kept, so names must be unique within one test's folders.
    static void record(const Entry& entry, DigestMode mode) {
        ReadLog& log = instance();
        std::lock_guard lock(log.mutex);
        (mode == DigestMode::sampleDigest ? log.sample : log.full).insert(entry.url.fileName());
    }
};

class VerifyDuplicates : public ::testing::Test {
protected:
    // The log is static and outlives each fixture, so it is cleared before every test, and only
    // then is the hook installed.
    void SetUp() override {
        ReadLog::instance().sample.clear();
        ReadLog::instance().full.clear();
        setContentReadHook(&ReadLog::record);
    }
    // Uninstalls the hook so reads in later tests without this fixture do not reach the log.
    void TearDown() override { setContentReadHook(nullptr); }

    std::multiset<std::string>& sampled() { return ReadLog::instance().sample; }
    std::multiset<std::string>& readInFull() { return ReadLog::instance().full; }

    // The metadata pass's view of the named files.
    std::vector<Entry> entriesOf(std::initializer_list<std::string> names) {
        std::vector<Entry> entries;
        // value() throws if the metadata pass gives no entry, which stops the test before any
        // verification.
        for (const auto& name : names) entries.push_back(readEntry(FileUrl::fromPath(dir / name)).value());
        return entries;
    }
    static std::map<std::string, std::optional<std::string>> digestsByName(
        const std::vector<Entry>& entries) {
        std::map<std::string, std::optional<std::string>> digests;
        // A name seen twice keeps the last entry's digest; toOptional lets absent digests compare
        // equal to nullopt.
        for (const Entry& entry : entries) digests[entry.url.fileName()] = entry.digest.toOptional();
        return digests;
    }

    TempDir dir;
};

std::string patterned(std::size_t size) {
    // Varies with both the index and its quotient by 251, so the bytes are not constant: i = 1
    // gives 131, and i = 2 gives 262 & 0xff = 6.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
    return bytes;
}

std::string flipped(std::string bytes, std::size_t at) {
    // XOR with the nonzero 0x5a always changes that byte, and only that byte; the size stays the
    // same.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
    return bytes;
}

// unique.bin is the only file of 1234 bytes, so five candidates remain; head and tail fall out at
// the sample, and middle, whose samples match a.bin, falls out only after the full read.
TEST_F(VerifyDuplicates, NarrowsBySizeThenSampleThenWholeContent) {
    const std::string original = patterned(100000);
    writeFile(dir / "a.bin", original);
    writeFile(dir / "a (1).bin", original);
    // 50000 lies between 16384 and 100000 - 16384 = 83616, which is outside both sampled ranges;
    // 99990 lies inside the last one.
    writeFile(dir / "middle.bin", flipped(original, 50000));  // same first and last 16 KiB
    writeFile(dir / "head.bin", flipped(original, 100));      // differs in the first 16 KiB
    writeFile(dir / "tail.bin", flipped(original, 99990));    // differs in the last 16 KiB
    writeFile(dir / "unique.bin", patterned(1234));           // no other file of its size

    std::vector<QString> texts;
    const auto entries = verifyDuplicates(
        entriesOf({"a.bin", "a (1).bin", "middle.bin", "head.bin", "tail.bin", "unique.bin"}),
        [&texts](const QString& text) { texts.push_back(text); });

    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("Verifying 5 possible matches")});
    auto digests = digestsByName(entries);
    ASSERT_TRUE(digests["a.bin"]);
    EXPECT_EQ(digests["a.bin"], digests["a (1).bin"]);
    ASSERT_TRUE(digests["middle.bin"]);  // hashed in full, but without a partner
    EXPECT_NE(digests["middle.bin"], digests["a.bin"]);
    EXPECT_FALSE(digests["head.bin"]);
    EXPECT_FALSE(digests["tail.bin"]);
    EXPECT_FALSE(digests["unique.bin"]);

    // The full pass reads only what the sample pass kept; a file alone in its size is never opened.
    EXPECT_EQ(readInFull(), (std::multiset<std::string>{"a.bin", "a (1).bin", "middle.bin"}));
    EXPECT_EQ(sampled(),
              (std::multiset<std::string>{"a.bin", "a (1).bin", "middle.bin", "head.bin", "tail.bin"}));
}

TEST_F(VerifyDuplicates, FilesOfAtMost32KiBGetTheirFullDigestFromTheSampleRead) {
    // Within 32 KiB the sample covers every byte, so equal samples mean equal content.
    for (std::size_t size : {std::size_t{16384}, std::size_t{20000}, std::size_t{32768}}) {
        SCOPED_TRACE(size);
        TempDir here;
        const std::string bytes = patterned(size);
        writeFile(here / "one", bytes);
        writeFile(here / "two", bytes);
        writeFile(here / "other", flipped(bytes, size / 2));
        std::vector<Entry> entries;
        for (const char* name : {"one", "two", "other"})
            entries.push_back(readEntry(FileUrl::fromPath(here / name)).value());
        // SetUp runs once per test, not once per size, so the full reads of an earlier size must
        // be cleared before this size is checked.
        readInFull().clear();

        const auto after = verifyDuplicates(entries, nullptr);
        EXPECT_TRUE(readInFull().empty());
        // The expected digest is taken after the emptiness check, because contentDigest itself
        // reads in full and is logged.
        EXPECT_EQ(after[0].digest,
                  std::optional<std::string>(contentDigest(entries[0], DigestMode::fullDigest)));
        EXPECT_EQ(after[1].digest, after[0].digest);
        // The flip at size / 2 always falls inside a sampled range at these sizes, for example
        // 16384 for size 32768, so "other" drops out at the sample.
        EXPECT_FALSE(after[2].digest);
    }
}

TEST_F(VerifyDuplicates, ManyFilesAndLargeOnesGetTheDigestsOfTheirOwnContent) {
    // More samples of one size than a lane compares as bytes at once (they are matched by their keys
    // instead), and files of many read chunks: every digest must still be the one of its own file's
    // whole content.
    std::vector<std::string> names;
    // Pair p flips byte p * 97, which goes up to 5723 for p = 59; every flip is distinct and lies
    // inside the first 16 KiB, so no two pairs share a sample.
    for (int pair = 0; pair < 60; ++pair) {
        const std::string bytes = flipped(patterned(40000), static_cast<std::size_t>(pair) * 97 % 40000);
        for (const char* copy : {"", " (1)"}) {
            names.push_back("small " + std::to_string(pair) + copy);
            writeFile(dir / names.back(), bytes);
        }
    }
    // 123 bytes past 9 MiB, so the file is not a whole number of any power-of-two chunk up to 8
    // MiB and its last read is partial.
    const std::string large = patterned(9 * 1024 * 1024 + 123);
    for (const char* name : {"large", "large (1)"}) {
        names.push_back(name);
        writeFile(dir / name, large);
    }
    names.push_back("large middle");
    // The flip at about 4.5 MiB escapes both samples, so all three large files go to the full
    // read; that is why every name is expected to be read in full exactly once below.
    writeFile(dir / names.back(), flipped(large, large.size() / 2));

    std::vector<Entry> entries;
    for (const auto& name : names) entries.push_back(readEntry(FileUrl::fromPath(dir / name)).value());
    const auto after = verifyDuplicates(entries, nullptr);
    EXPECT_EQ(sampled().size(), names.size());
    EXPECT_EQ(readInFull().size(), names.size());

    ASSERT_EQ(after.size(), entries.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(after[i].digest,
                  std::optional<std::string>(contentDigest(entries[i], DigestMode::fullDigest)));
    }
    // Indexes follow the names: 0 and 1 are "small 0" and "small 0 (1)", 2 is "small 1", and the
    // last two are "large (1)" and "large middle".
    EXPECT_EQ(after[0].digest, after[1].digest);
    EXPECT_NE(after[0].digest, after[2].digest);
    EXPECT_NE(after.back().digest, after[after.size() - 2].digest);
}

TEST_F(VerifyDuplicates, EmptyFilesAreDuplicatesAndHardLinksNeverTakePart) {
    writeFile(dir / "empty-1", "");
    writeFile(dir / "empty-2", "");
    writeFile(dir / "linked", "same bytes");
    // A second name for the same file, so the stamps of both names count two links.
    ASSERT_EQ(::link((dir / "linked").c_str(), (dir / "linked-too").c_str()), 0);
    writeFile(dir / "copy", "same bytes");

    const auto digests = digestsByName(
        verifyDuplicates(entriesOf({"empty-1", "empty-2", "linked", "linked-too", "copy"}), nullptr));
    EXPECT_EQ(digests.at("empty-1"), std::optional<std::string>(emptyDigest));
    EXPECT_EQ(digests.at("empty-2"), std::optional<std::string>(emptyDigest));
    // The two names of one file are not candidates, so the copy has no partner of its size.
    EXPECT_FALSE(digests.at("linked"));
    EXPECT_FALSE(digests.at("linked-too"));
    EXPECT_FALSE(digests.at("copy"));
    EXPECT_EQ(sampled().count("linked"), 0u);
}

// kept's digest stands without a full read, but it is still sampled; alone has no partner of its
// size, so its stale digest is cleared.
TEST_F(VerifyDuplicates, ATakenOverDigestSparesTheFullReadButOnlySurvivesForACandidate) {
    const std::string bytes = patterned(70000);
    writeFile(dir / "kept", bytes);
    writeFile(dir / "partner", bytes);
    writeFile(dir / "alone", "no partner");
    auto entries = entriesOf({"kept", "partner", "alone"});
    entries[0].digest = "taken over from the last scan";
    entries[2].digest = "stale";

    const auto digests = digestsByName(verifyDuplicates(entries, nullptr));
    EXPECT_EQ(digests.at("kept"), std::optional<std::string>("taken over from the last scan"));
    EXPECT_TRUE(digests.at("partner"));
    EXPECT_FALSE(digests.at("alone"));
    EXPECT_EQ(sampled().count("kept"), 1u);  // the sample is never cached
    EXPECT_EQ(readInFull(), std::multiset<std::string>{"partner"});
}

// A change made to "c" after the metadata pass and before the content passes.
struct Fault {
    const char* name;
    std::function<void(const TempDir&)> apply;
};

TEST_F(VerifyDuplicates, AFileThatChangesBetweenPassesLosesOnlyItsDigest) {
    const std::string bytes = patterned(40000);
    const Fault faults[] = {
        {"vanished", [](const TempDir& d) { ASSERT_EQ(::unlink((d / "c").c_str()), 0); }},
        {"rewritten",
         [&](const TempDir& d) {
             writeFile(d / "c", flipped(bytes, 20000));
             // A rewrite within one tick of the file system's clock would keep the stamp.
             const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, (d / "c").c_str(), times, 0), 0);
         }},
        {"symbolic link",
         [](const TempDir& d) {
             ASSERT_EQ(::unlink((d / "c").c_str()), 0);
             ASSERT_EQ(::symlink((d / "a").c_str(), (d / "c").c_str()), 0);
         }},
        {"fifo",
         [](const TempDir& d) {
             ASSERT_EQ(::unlink((d / "c").c_str()), 0);
             ASSERT_EQ(::mkfifo((d / "c").c_str(), 0644), 0);
         }},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        TempDir here;
        for (const char* name : {"a", "b", "c"}) writeFile(here / name, bytes);
        std::vector<Entry> before;
        for (const char* name : {"a", "b", "c"})
            before.push_back(readEntry(FileUrl::fromPath(here / name)).value());
        fault.apply(here);

        const auto after = verifyDuplicates(before, nullptr);
        ASSERT_EQ(after.size(), 3u);
        ASSERT_TRUE(after[0].digest);
        EXPECT_EQ(after[0].digest, after[1].digest);
        EXPECT_FALSE(after[2].digest);
        // The entry comes back as the metadata pass made it, with only the digest cleared.
        Entry expected = before[2];
        expected.digest.reset();
        EXPECT_EQ(after[2], expected);
    }
}

TEST_F(VerifyDuplicates, AFileThatBecameUnreadableLosesOnlyItsDigest) {
    // Root reads any file whatever its mode, so the passes run in a child process without privileges.
    const std::string bytes = patterned(40000);
    for (const char* name : {"a", "b", "c"}) writeFile(dir / name, bytes);
    // The child without privileges must be able to search the directory to reach a and b.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // As root the file is owned by root with mode 0600, which shuts out the child's other user;
    // any other user is shut out by mode 0000, even as owner.
    ASSERT_EQ(::chmod((dir / "c").c_str(), geteuid() == 0 ? 0600 : 0000), 0);
    const auto before = entriesOf({"a", "b", "c"});
    auto check = [&before]() -> bool {
        const auto after = verifyDuplicates(before, nullptr);
        return after.size() == 3 && after[0].digest && after[0].digest == after[1].digest && !after[2].digest;
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    // After fork the child has its own copy of the log, and recording into it would not reach the
    // parent anyway.
    setContentReadHook(nullptr);  // the child must not touch the parent's test state
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, since after giving up the user id the process could no longer
        // change it; exit code 2 marks this failure.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong digests, 2: could not drop privileges";
}

TEST_F(VerifyDuplicates, EndsOnlyWithTheCancellation) {
    for (const char* name : {"a", "b"}) writeFile(dir / name, "twins");
    std::stop_source stop;
    // The stop is requested before the call, so no sample may be read before ScanCancelled is
    // thrown.
    stop.request_stop();
    EXPECT_THROW(verifyDuplicates(entriesOf({"a", "b"}), nullptr, stop.get_token()), ScanCancelled);
    EXPECT_TRUE(sampled().empty());
}

}  // namespace
}  // namespace tarnwick
