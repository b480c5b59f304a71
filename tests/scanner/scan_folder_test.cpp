// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/scan_folder.h"

#include "scanner/cancellation.h"
#include "scanner/content_digest.h"
#include "scanner/read_entry.h"
#include "scanner/read_origins.h"
#include "support/entries.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

namespace tarnwick {
namespace {

using test::makeDir;
using test::TempDir;
using test::writeFile;

struct Scan {
    ScanResult result;
    std::vector<QString> texts;
};

Scan scan(const std::string& folder, const std::vector<Entry>& previous = {}, std::stop_token stop = {}) {
    Scan outcome;
    outcome.result = scanFolder(
        FileUrl::fromPath(folder), previous,
        [&outcome](const QString& text) { outcome.texts.push_back(text); }, stop);
    return outcome;
}

const Entry* named(const ScanResult& result, const std::string& name) {
    for (const Entry& entry : result.entries)
        if (entry.url.fileName() == name) return &entry;
    return nullptr;
}

TEST(ScanFolder, AnEmptyFolderReportsZeroes) {
    TempDir dir;
    const Scan outcome = scan(dir.path());
    EXPECT_TRUE(outcome.result.entries.empty());
    EXPECT_EQ(outcome.result.skipped, 0u);
    EXPECT_EQ(outcome.texts, (std::vector<QString>{QStringLiteral("Reading 0 items"),
                                                   QStringLiteral("Verifying 0 possible matches")}));
}

TEST(ScanFolder, LargeDownloadsAreGivenAsReadBeforeTheirVerification) {
    TempDir dir;
    const std::string large(3 << 20, 'x');
    writeFile(dir / "disk.iso", large);
    writeFile(dir / "disk (1).iso", large);
    writeFile(dir / "note.txt", "n");
    std::vector<std::vector<Entry>> given;
    std::vector<QString> textsWhenGiven;
    std::vector<QString> texts;
    ScanOptions options;
    options.readHistories = false;
    options.read = [&](std::vector<Entry> entries) {
        given.push_back(std::move(entries));
        textsWhenGiven = texts;
    };
    const ScanResult result = scanFolder(
        FileUrl::fromPath(dir.path()), {}, [&texts](const QString& text) { texts.push_back(text); }, {},
        options);
    ASSERT_EQ(given.size(), 1u);
    // Given before verification starts, in the final order, with nothing yet known to match.
    EXPECT_EQ(textsWhenGiven.size(), 1u);
    ASSERT_EQ(given[0].size(), result.entries.size());
    for (std::size_t i = 0; i < result.entries.size(); ++i) {
        EXPECT_EQ(given[0][i].url, result.entries[i].url);
        EXPECT_FALSE(given[0][i].digest);
    }
    EXPECT_TRUE(named(result, "disk.iso")->digest);

    // Many small files verify quickly: no early list, and no copy made for one.
    TempDir small;
    writeFile(small / "a.txt", "a");
    writeFile(small / "b.txt", "a");
    bool called = false;
    options.read = [&called](std::vector<Entry>) { called = true; };
    scanFolder(FileUrl::fromPath(small.path()), {}, {}, {}, options);
    EXPECT_FALSE(called);
}

TEST(ScanFolder, ReadsEligibleItemsSkipsTheRestAndFindsDuplicates) {
    TempDir dir;
    writeFile(dir / "report.pdf", "same content");
    writeFile(dir / "report (1).pdf", "same content");
    writeFile(dir / "photo.jpg", "different content");
    makeDir(dir / "Filed");
    makeDir(dir / "Tarnwick Archive");
    writeFile(dir / ".hidden", "same content");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);  // listed and skipped, never opened

    const Scan outcome = scan(dir.path());
    EXPECT_EQ(outcome.texts, (std::vector<QString>{QStringLiteral("Reading 6 items"),
                                                   QStringLiteral("Verifying 2 possible matches")}));
    EXPECT_EQ(outcome.result.entries.size(), 3u);
    EXPECT_EQ(outcome.result.skipped, 3u);
    ASSERT_TRUE(named(outcome.result, "report.pdf") && named(outcome.result, "report (1).pdf"));
    EXPECT_TRUE(named(outcome.result, "report.pdf")->digest);
    EXPECT_EQ(named(outcome.result, "report.pdf")->digest, named(outcome.result, "report (1).pdf")->digest);
    EXPECT_FALSE(named(outcome.result, "photo.jpg")->digest);
    EXPECT_TRUE(std::is_sorted(outcome.result.entries.begin(), outcome.result.entries.end(), showsBefore));
}

TEST(ScanFolder, CountsAreWrittenInTheUsersLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(readingText(1204), QStringLiteral("Reading 1,204 items"));
    EXPECT_EQ(verifyingText(1204), QStringLiteral("Verifying 1,204 possible matches"));
    EXPECT_EQ(readingText(1), QStringLiteral("Reading 1 items"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(readingText(1234567), QStringLiteral("Reading 1.234.567 items"));
    QLocale::setDefault(saved);
}

Entry sampleEntry() {
    Entry entry;
    entry.url = FileUrl::fromPath("/downloads/a.pdf");
    entry.stamp = test::exampleStamp();
    entry.arrived = Instant::fromUnix(1700000000);
    return entry;
}

TEST(ScanFolder, MergeTakesOverOnlyWhatTheStampVouchesFor) {
    Entry previous = sampleEntry();
    previous.origins = {"https://old.example/a.pdf"};
    previous.digest = "previous digest";
    previous.kind = Kind::other;
    previous.arrived = Instant::fromUnix(1);

    const struct {
        const char* change;
        std::function<void(Entry&)> apply;
        bool takesOrigins;
        bool takesDigest;
    } rows[] = {
        {"unchanged", [](Entry&) {}, true, true},
        {"changeNanos", [](Entry& e) { e.stamp.changeNanos += 1; }, true, false},
        {"links", [](Entry& e) { e.stamp.links = 2; }, true, false},
        {"bytes", [](Entry& e) { e.stamp.bytes += 1; }, false, false},
        {"nanos", [](Entry& e) { e.stamp.nanos += 1; }, false, false},
        {"inode", [](Entry& e) { e.stamp.inode += 1; }, false, false},
        {"own origins", [](Entry& e) { e.origins = {"https://new.example/a.pdf"}; }, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.change);
        Entry fresh = sampleEntry();
        fresh.kind = Kind::documents;
        row.apply(fresh);
        Entry merged = fresh;
        mergeInto(merged, &previous);
        EXPECT_EQ(merged.origins, row.takesOrigins ? previous.origins : fresh.origins);
        EXPECT_EQ(merged.digest, row.takesDigest ? previous.digest : std::nullopt);
        EXPECT_EQ(merged.kind, Kind::documents);  // kind, arrival and stamp are always the fresh ones
        EXPECT_EQ(merged.arrived, fresh.arrived);
        EXPECT_EQ(merged.stamp, fresh.stamp);
    }
    Entry alone = sampleEntry();
    mergeInto(alone, nullptr);
    EXPECT_EQ(alone, sampleEntry());
}

std::atomic<int> fullReads{0};
void countFullReads(const Entry&, DigestMode mode) {
    if (mode == DigestMode::fullDigest) ++fullReads;
}

TEST(ScanFolder, TheFirstPreviousEntryOfAUrlWinsAndUnchangedFilesAreNotReadAgain) {
    TempDir dir;
    const std::string twin(100000, 't');  // larger than a sample, so only a full read gives its digest
    writeFile(dir / "a.pdf", twin);
    writeFile(dir / "b.pdf", twin);
    fullReads = 0;
    setContentReadHook(countFullReads);
    const Scan first = scan(dir.path());
    ASSERT_EQ(first.result.entries.size(), 2u);
    ASSERT_TRUE(first.result.entries[0].digest);
    EXPECT_EQ(fullReads.load(), 2);

    std::vector<Entry> previous = first.result.entries;
    previous[0].origins = {"https://first.example/"};
    Entry duplicate = previous[0];
    duplicate.origins = {"https://second.example/"};
    previous.push_back(duplicate);

    fullReads = 0;
    const Scan again = scan(dir.path(), previous);
    setContentReadHook(nullptr);

    EXPECT_EQ(fullReads.load(), 0);
    const Entry* merged = named(again.result, previous[0].url.fileName());
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->origins, std::vector<std::string>{"https://first.example/"});
    EXPECT_EQ(merged->digest, previous[0].digest);
}

std::atomic<int> sampleReads{0};
void countSampleReads(const Entry&, DigestMode mode) {
    if (mode == DigestMode::sampleDigest) ++sampleReads;
}

// Content of `bytes` bytes whose first and last 16 KiB depend on `sample` only and whose middle on
// `middle`: two files with the same sample and another middle differ only where no sample looks.
std::string content(std::size_t bytes, char sample, char middle = 'm') {
    std::string text(bytes, middle);
    for (std::size_t i = 0; i < bytes; ++i)
        if (i < sampleRangeBytes || i + sampleRangeBytes >= bytes)
            text[i] = static_cast<char>(sample + i % 7);
    return text;
}

// The sample keys a scan gives stand in for the samples of unchanged files in the next scan. Over a
// folder that changes between scans in every way that matters to the sample stage, a scan fed the
// last scan's keys gives exactly the entries (digests and so groups included) of a scan that reads
// every sample, and reads only the samples of files whose path or stamp is new.
TEST(ScanFolder, SampleKeysOfUnchangedFilesGiveTheSameEntriesAsReadingEverySample) {
    TempDir dir;
    // Three sizes around the sample's limits: held whole by one range, by both, and larger.
    const std::size_t sizes[] = {9000, 20000, 70000};
    for (std::size_t size : sizes) {
        const std::string n = std::to_string(size);
        writeFile(dir / ("pair-" + n + "-a"), content(size, 'a'));
        writeFile(dir / ("pair-" + n + "-b"), content(size, 'a'));
        writeFile(dir / ("lone-" + n), content(size, 'b'));
        writeFile(dir / ("other-" + n), content(size, 'c'));
        writeFile(dir / ("gone-partner-" + n), content(size, 'd'));
        writeFile(dir / ("gone-" + n), content(size, 'd'));
    }
    auto scanWith = [&dir](const ScanResult& last, bool keys) {
        ScanOptions options;
        options.readHistories = false;
        options.previousSampleKeys = [&last, keys]() -> const SampleKeys& {
            static const SampleKeys none;
            return keys ? last.sampleKeys : none;
        };
        return scanFolder(FileUrl::fromPath(dir.path()), last.entries, {}, {}, options);
    };
    ScanOptions plain;
    plain.readHistories = false;
    ScanResult last = scanFolder(FileUrl::fromPath(dir.path()), PreviousEntries(), {}, {}, plain);
    ASSERT_EQ(last.entries.size(), 18u);
    EXPECT_EQ(last.sampleKeys.size(), 18u);  // every file shares its size with another

    const std::function<void()> changes[] = {
        [] {},  // nothing changed: no sample is read again
        [&] {
            for (std::size_t size : sizes) {
                const std::string n = std::to_string(size);
                writeFile(dir / ("new-twin-of-lone-" + n), content(size, 'b'));  // matches a file not read
                writeFile(dir / ("other-" + n), content(size, 'e'));   // same size, new content and stamp
                std::filesystem::remove(dir / ("gone-partner-" + n));  // its twin is left alone
            }
        },
        [&] {
            for (std::size_t size : sizes) {
                const std::string n = std::to_string(size);
                // Same sample as the pair, another middle: matched by sample, told apart in full.
                if (size > sampleReadBytes) writeFile(dir / ("near-" + n), content(size, 'a', 'x'));
                std::filesystem::rename(dir / ("pair-" + n + "-b"), dir / ("renamed-" + n));
                ::chmod((dir / ("lone-" + n)).c_str(), 0600);  // only the change time moves
            }
        },
    };
    for (std::size_t step = 0; step < std::size(changes); ++step) {
        SCOPED_TRACE(step);
        changes[step]();
        sampleReads = 0;
        setContentReadHook(countSampleReads);
        ScanResult keyed = scanWith(last, true);
        const int keyedReads = sampleReads.exchange(0);
        ScanResult everySample = scanWith(last, false);
        const int allReads = sampleReads.exchange(0);
        setContentReadHook(nullptr);

        ASSERT_EQ(keyed.entries, everySample.entries);
        EXPECT_EQ(keyed.sampleKeys, everySample.sampleKeys);
        // What was read: the candidates whose path and whole stamp the last scan did not see.
        int unseen = 0;
        for (const Entry& entry : keyed.entries)
            if (!last.sampleKeys.find(entry) && entry.stamp.links == 1) ++unseen;
        EXPECT_LE(keyedReads, unseen);
        EXPECT_LT(keyedReads, allReads);
        if (step == 0) {
            EXPECT_EQ(keyedReads, 0);
        }
        last = std::move(keyed);
    }
    // The groups at the end: each pair still whole under its new name, the lone file with its new
    // twin, and no near-duplicate or left-alone file in any.
    for (std::size_t size : sizes) {
        const std::string n = std::to_string(size);
        const Entry* pair = named(last, "pair-" + n + "-a");
        const Entry* renamed = named(last, "renamed-" + n);
        ASSERT_TRUE(pair && renamed);
        ASSERT_TRUE(pair->digest);
        EXPECT_EQ(pair->digest, renamed->digest);
        if (size > sampleReadBytes) {
            const Entry* near = named(last, "near-" + n);
            ASSERT_TRUE(near && near->digest);  // its sample matched
            EXPECT_NE(near->digest, pair->digest);
        }
        EXPECT_EQ(named(last, "lone-" + n)->digest, named(last, "new-twin-of-lone-" + n)->digest);
        EXPECT_TRUE(named(last, "lone-" + n)->digest);
        EXPECT_FALSE(named(last, "gone-" + n)->digest);
    }
}

// A caller may still be loading the previous entries when the scan starts: they are asked for once,
// after every item has been read (every file stamped, none opened), and a failure there ends the scan.
TEST(ScanFolder, PreviousEntriesStillLoadingAreAskedForOnceTheItemsAreRead) {
    TempDir dir;
    const std::string twin(100000, 't');
    writeFile(dir / "a.pdf", twin);
    writeFile(dir / "b.pdf", twin);
    const Scan first = scan(dir.path());
    std::vector<Entry> previous = first.result.entries;
    previous[0].origins = {"https://cached.example/"};

    fullReads = 0;
    setContentReadHook(countFullReads);
    int asked = 0;
    std::vector<QString> textsWhenAsked;
    std::vector<QString> texts;
    const ScanResult again =
        scanFolder(FileUrl::fromPath(dir.path()), PreviousEntries([&]() -> const std::vector<Entry>& {
                       ++asked;
                       textsWhenAsked = texts;
                       return previous;
                   }),
                   [&texts](const QString& text) { texts.push_back(text); });
    setContentReadHook(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(textsWhenAsked, std::vector<QString>{QStringLiteral("Reading 2 items")});
    EXPECT_EQ(fullReads.load(), 0);  // the digests were taken over
    EXPECT_EQ(named(again, previous[0].url.fileName())->origins, previous[0].origins);

    EXPECT_THROW(
        scanFolder(FileUrl::fromPath(dir.path()),
                   PreviousEntries([]() -> const std::vector<Entry>& { throw ScanCancelled(); }), {}),
        ScanCancelled);
}

// An unchanged file is not asked for its attributes again when the previous entries are at hand
// while the items are read. Over a folder whose recorded sources are added, changed and removed
// between scans, a scan that has the previous entries from the start, one that gets them while it
// reads, and one that gets them only once every item is read (and so reads every file's
// attributes) give exactly the same entries.
TEST(ScanFolder, OriginsOfUnchangedFilesAreTakenOverExactlyAsReadingTheAttributesGivesThem) {
    TempDir dir;
    const std::string twin(100000, 't');
    auto setAttribute = [&dir](const char* file, const char* name, const std::string& value) {
        test::setXattr(dir / file, name, value);
    };
    auto removeAttribute = [&dir](const char* file, const char* name) {
        ASSERT_EQ(::lremovexattr((dir / file).c_str(), name), 0) << file;
    };
    writeFile(dir / "listed.pdf", twin);
    setAttribute("listed.pdf", whereFromsAttribute,
                 encodeWhereFroms({"https://a.example/listed.pdf", "https://a.example/"}));
    writeFile(dir / "twin.pdf", twin);
    setAttribute("twin.pdf", originAttribute, "https://b.example/twin.pdf");
    setAttribute("twin.pdf", referrerAttribute, "https://b.example/");
    writeFile(dir / "plain.txt", "plain");
    writeFile(dir / "gains.txt", "gains");
    for (int i = 0; i < 3; ++i) {  // unchanged throughout, with and without sources
        writeFile(dir / ("still-" + std::to_string(i) + ".txt"), "still");
        if (i > 0)
            setAttribute(("still-" + std::to_string(i) + ".txt").c_str(), originAttribute,
                         "https://c.example/" + std::to_string(i));
    }

    ScanOptions options;
    options.histories.emplace();  // no browser's history: the attributes and the last scan alone
    auto scanWith = [&](const PreviousEntries& previous) {
        return scanFolder(FileUrl::fromPath(dir.path()), previous, {}, {}, options);
    };
    ScanResult last = scanWith({});
    ASSERT_EQ(named(last, "twin.pdf")->origins,
              (std::vector<std::string>{"https://b.example/twin.pdf", "https://b.example/"}));

    const std::function<void()> changes[] = {
        [] {},
        [&] {
            setAttribute("gains.txt", whereFromsAttribute, encodeWhereFroms({"https://d.example/gains.txt"}));
            setAttribute("twin.pdf", originAttribute, "https://b.example/moved/twin.pdf");
            removeAttribute("listed.pdf", whereFromsAttribute);  // the same file: its old sources stay
        },
        [&] {
            writeFile(dir / "plain.txt", "plain, rewritten");
            setAttribute("plain.txt", referrerAttribute, "https://e.example/");
            removeAttribute("twin.pdf", referrerAttribute);
            setAttribute("listed.pdf", originAttribute, "https://a.example/again.pdf");
        },
    };
    for (std::size_t step = 0; step < std::size(changes); ++step) {
        SCOPED_TRACE(step);
        // A change lands in a later tick of the file system's clock than the last scan's stamps.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        changes[step]();
        const ScanResult atHand = scanWith(last.entries);
        int asked = 0, probed = 0;
        const ScanResult arriving = scanWith(PreviousEntries(
            [&]() -> const std::vector<Entry>& {
                ++asked;
                return last.entries;
            },
            [&probed] { return ++probed > 2; }));
        const ScanResult afterwards =
            scanWith(PreviousEntries([&]() -> const std::vector<Entry>& { return last.entries; }));
        EXPECT_EQ(asked, 1);
        ASSERT_EQ(atHand.entries, afterwards.entries);
        ASSERT_EQ(arriving.entries, afterwards.entries);
        last = atHand;
    }
    EXPECT_EQ(named(last, "gains.txt")->origins, std::vector<std::string>{"https://d.example/gains.txt"});
    EXPECT_EQ(named(last, "twin.pdf")->origins, std::vector<std::string>{"https://b.example/moved/twin.pdf"});
    EXPECT_EQ(named(last, "plain.txt")->origins, std::vector<std::string>{"https://e.example/"});
    EXPECT_EQ(named(last, "listed.pdf")->origins, std::vector<std::string>{"https://a.example/again.pdf"});
    ASSERT_TRUE(named(last, "twin.pdf")->digest);
    EXPECT_EQ(named(last, "twin.pdf")->digest, named(last, "listed.pdf")->digest);

    // The attributes of an unchanged file are indeed not read: what its previous entry holds stands.
    std::vector<Entry> edited = last.entries;
    for (Entry& entry : edited)
        if (entry.url.fileName() == "twin.pdf") entry.origins = {"https://kept.example/"};
    const ScanResult trusted = scanWith(edited);
    EXPECT_EQ(named(trusted, "twin.pdf")->origins, std::vector<std::string>{"https://kept.example/"});
    // Without the histories nothing is taken over, so every file's own attributes are read.
    options.readHistories = false;
    const ScanResult own = scanWith(edited);
    EXPECT_EQ(named(own, "twin.pdf")->origins, std::vector<std::string>{"https://b.example/moved/twin.pdf"});
}

TEST(ScanFolder, SortsNewestFirstThenByComposedNameCodePoints) {
    auto entry = [](const std::string& name, double arrived) {
        return test::makeEntry({.name = name, .arrived = arrived}, "/downloads");
    };
    const struct {
        Entry first, second;
    } rows[] = {
        {entry("old.pdf", 200), entry("new.pdf", 100)},
        {entry("B.pdf", 100), entry("a.pdf", 100)},  // code points, no locale rules
        {entry("a.pdf", 100), entry("ab.pdf", 100)},
        // "e" + combining acute composes to U+00E9, which comes after "f"; raw bytes would say otherwise.
        {entry("f.pdf", 100), entry("e\xCC\x81.pdf", 100)},
        {entry("\xC3\xA9.pdf", 100), entry("\xEF\xAC\x81.pdf", 100)},  // U+00E9 before U+FB01
        // A name that is not UTF-8 is ordered by its bytes.
        {entry("z.pdf", 100), entry("\xFF.pdf", 100)},
        {entry("\xC3\xA9.pdf", 100), entry("\xFF.pdf", 100)},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(showsBefore(row.first, row.second)) << row.first.url.path << " / " << row.second.url.path;
        EXPECT_FALSE(showsBefore(row.second, row.first))
            << row.first.url.path << " / " << row.second.url.path;
    }
    // Two spellings of one name are still in a fixed order, never equal to each other.
    const Entry composed = entry("\xC3\xA9.pdf", 100), decomposed = entry("e\xCC\x81.pdf", 100);
    EXPECT_NE(showsBefore(composed, decomposed), showsBefore(decomposed, composed));
}

TEST(ScanFolder, FailsWithThePlatformErrorWhenTheFolderIsMissingOrGoesAway) {
    TempDir dir;
    try {
        scan(dir / "missing");
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }

    const std::string folder = dir / "Downloads";
    makeDir(folder);
    writeFile(folder + "/a.pdf", "x");
    try {
        // Gone after the listing, while the items are read.
        scanFolder(FileUrl::fromPath(folder), {}, [&folder](const QString& text) {
            if (text.startsWith(QStringLiteral("Reading"))) std::filesystem::remove_all(folder);
        });
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
        EXPECT_STREQ(error.what(), std::strerror(ENOENT));
    }
}

TEST(ScanFolder, CancellingInEitherPassGivesNoResult) {
    TempDir dir;
    for (int i = 0; i < 40; ++i)
        writeFile(dir / ("file " + std::to_string(i) + ".pdf"), i % 2 ? "odd" : "even");
    for (const char* when : {"Reading", "Verifying"}) {
        std::stop_source stop;
        auto progress = [&](const QString& text) {
            if (text.startsWith(QLatin1String(when))) stop.request_stop();
        };
        EXPECT_THROW(scanFolder(FileUrl::fromPath(dir.path()), {}, progress, stop.get_token()), ScanCancelled)
            << when;
    }
}

}  // namespace
}  // namespace tarnwick
