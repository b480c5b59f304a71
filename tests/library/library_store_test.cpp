// SPDX-License-Identifier: GPL-3.0-or-later
#include "library_fixture.h"

#include "records/record_json.h"
#include "records/tarnwick_error.h"
#include "support/entries.h"

#include <chrono>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <thread>

namespace tarnwick::test {
namespace {

using StoreTest = LibraryTest;

std::vector<Entry> sampleEntries(const std::string& folder) {
    Entry a;
    a.url = FileUrl::fromPath(folder + "/a b#?.pdf");
    a.stamp = exampleStamp();
    a.kind = Kind::documents;
    a.origins = {"https://example.com/a"};
    a.digest = "abc=";
    Entry b = a;
    b.url = FileUrl::fromPath(folder + "/b.png");
    b.kind = Kind::images;
    b.digest.reset();
    return {a, b};
}

TEST_F(StoreTest, EntriesRoundTripAndAKeyHoldsOneRow) {
    EXPECT_TRUE(library->entries(folder).empty());

    auto first = sampleEntries(inbox);
    library->put(first, folder.path, Table::cache);
    EXPECT_EQ(library->entries(folder), first);

    std::vector<Entry> second(first.begin(), first.begin() + 1);
    library->put(second, folder.path, Table::cache);
    EXPECT_EQ(library->entries(folder), second);
    RawDb raw(dbPath);
    EXPECT_EQ(raw.count("SELECT count(*) FROM cache"), 1);
    EXPECT_EQ(raw.count("SELECT typeof(value)='blob' FROM cache"), 1);

    // The cache is keyed by the path as given: an unstandardised form is another folder.
    EXPECT_TRUE(library->entries(FileUrl::fromPath(inbox + "/sub/..")).empty());
}

TEST_F(StoreTest, PutEntriesWritesTheRowThatEntriesReadsAndClearRemoves) {
    // A folder given with a trailing slash and an unstandardised step: every call must agree on its key.
    const FileUrl odd = FileUrl::fromPath(inbox + "/sub/../");
    auto entries = sampleEntries(inbox);
    library->putEntries(odd, entries);
    EXPECT_EQ(library->entries(odd), entries);
    EXPECT_TRUE(library->entries(folder).empty());

    library->putEntries(folder, entries);
    library->clear(odd);
    EXPECT_TRUE(library->entries(odd).empty());
    EXPECT_EQ(library->entries(folder), entries);
}

// The sample keys sit beside a folder's entries under the same key, go with clear(), and a row that
// is not a table of keys reads as none (the next scan then reads every sample).
TEST_F(StoreTest, SampleKeysAreKeptPerFolderAndGoWithIt) {
    const auto entries = sampleEntries(inbox);
    SampleKeys keys;
    keys.add(entries[0], SampleKey{1, 2});
    keys.add(entries[1], SampleKey{3, 4});
    EXPECT_TRUE(library->sampleKeys(folder).empty());
    library->putSampleKeys(folder, keys);
    const SampleKeys read = library->sampleKeys(folder);
    EXPECT_EQ(read, keys);
    EXPECT_EQ(read.find(entries[1]), (SampleKey{3, 4}));
    Entry touched = entries[1];
    ++touched.stamp.changeNanos;  // any stamp field
    EXPECT_FALSE(read.find(touched));

    library->putEntries(folder, entries);
    library->clear(folder);
    EXPECT_TRUE(library->sampleKeys(folder).empty());

    RawDb raw(dbPath);
    for (const std::string& damaged :
         {std::string("x"), keys.serialized() + "y", keys.serialized().substr(1)}) {
        raw.plant("samples", folder.path, damaged);
        EXPECT_TRUE(library->sampleKeys(folder).empty());
    }
}

TEST_F(StoreTest, TheWriteAheadLogDoesNotOutgrowTheLibrary) {
    // A list of several megabytes, written three times: the log must not keep one or more copies.
    std::vector<Entry> entries;
    for (int i = 0; i < 20000; ++i) {
        Entry e = sampleEntries(inbox).front();
        e.url = FileUrl::fromPath(inbox + "/file " + std::to_string(i) + ".pdf");
        entries.push_back(std::move(e));
    }
    // The log is copied into the library and emptied after the commit, on another thread; the list
    // is readable meanwhile.
    const auto logSettles = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            std::error_code missing;
            const auto logBytes = std::filesystem::file_size(dbPath + "-wal", missing);
            if ((missing ? 0 : logBytes) <= std::filesystem::file_size(dbPath) / 2) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    for (int round = 0; round < 3; ++round) {
        entries.front().stamp.nanos = round;
        library->putEntries(folder, entries);
        EXPECT_EQ(Library(FileUrl::fromPath(dbPath)).entries(folder), entries);
        EXPECT_TRUE(logSettles()) << "round " << round;
    }
    EXPECT_EQ(library->entries(folder), entries);
}

TEST_F(StoreTest, ASecondLibraryOnTheSameFileFindsTheRowsInWalMode) {
    auto entries = sampleEntries(inbox);
    library->put(entries, folder.path, Table::cache);
    MoveRecord record =
        MoveRecord::make(entries[0], FileUrl::fromPath(inbox + "/Filed/Documents/x"), "filed");
    library->put(record, record.id.text(), Table::moves);

    Library second(FileUrl::fromPath(dbPath));
    EXPECT_EQ(second.entries(folder), entries);
    EXPECT_EQ(second.read<MoveRecord>(librarySql::oneMove, record.id.text()),
              std::vector<MoveRecord>{record});
    RawDb raw(dbPath);
    EXPECT_EQ(raw.count("SELECT count(*) FROM pragma_journal_mode WHERE journal_mode='wal'"), 1);
}

TEST_F(StoreTest, RemoveDeletesOnlyItsKey) {
    library->put(sampleEntries(inbox), folder.path, Table::cache);
    library->put(sampleEntries("/other"), "/other", Table::cache);
    library->remove(Table::cache, folder.path);
    EXPECT_TRUE(library->entries(folder).empty());
    EXPECT_EQ(library->entries(FileUrl::fromPath("/other")).size(), 2u);
}

TEST_F(StoreTest, ConstructionFailures) {
    // A folder where the file should be: SQLite cannot open it.
    makeDir(temp / "dir.sqlite");
    EXPECT_EQ(errorOf([&] { Library bad(FileUrl::fromPath(temp / "dir.sqlite")); }),
              "Could not open the local library.");

    // A file that is not a database opens lazily, then the setup script fails.
    writeFile(temp / "text.sqlite", std::string(4096, 'x'));
    EXPECT_EQ(errorOf([&] { Library bad(FileUrl::fromPath(temp / "text.sqlite")); }),
              "Could not prepare the local library.");

    // The parent folder cannot be made: the platform's own error.
    writeFile(temp / "plain", "x");
    EXPECT_THROW(Library(FileUrl::fromPath(temp / "plain/library.sqlite")),
                 std::filesystem::filesystem_error);
}

TEST_F(StoreTest, DamagedRowsAreClearErrors) {
    RawDb raw(dbPath);
    const std::string key = RecordId::random().text();

    // Restoring the damaged record itself fails with the reason; the history leaves it out, names it
    // once, and clearing keeps it in place.
    raw.plant("moves", key, "");
    EXPECT_EQ(errorOf([&] { library->restore(*RecordId::parse(key), folder); }),
              "Could not read a saved record.");
    std::vector<std::string> damaged;
    EXPECT_TRUE(library->history(folder, &damaged).empty());
    EXPECT_EQ(damaged, std::vector<std::string>{key});

    raw.plant("moves", key, "not json {");
    EXPECT_THROW(library->restore(*RecordId::parse(key), folder), DecodeError);
    damaged.clear();
    EXPECT_TRUE(library->history(folder, &damaged).empty());
    EXPECT_TRUE(damaged.empty());
    library->clear(folder);
    EXPECT_EQ(library->read<MoveRecord>("SELECT value FROM moves WHERE key<>'" + key + "'").size(), 0u);
    EXPECT_THROW(library->read<MoveRecord>(librarySql::allMoves), DecodeError);

    raw.plant("cache", folder.path, "{\"not\":\"a list\"}");
    EXPECT_THROW(library->entries(folder), DecodeError);

    EXPECT_EQ(errorOf([&] { library->read<MoveRecord>("SELECT value FROM nowhere"); }),
              "Could not read the local library.");
}

// Another process writing the same library holds its lock for a moment: a write waits for it.
TEST_F(StoreTest, AWriteWaitsForAnotherConnectionsLock) {
    Library patient(FileUrl::fromPath(dbPath));
    RawDb raw(dbPath);
    raw.lockWrites();
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        raw.unlockWrites();
    });
    auto entries = sampleEntries(inbox);
    EXPECT_EQ(errorOf([&] { patient.putEntries(folder, entries); }), "");
    holder.join();
    EXPECT_EQ(library->entries(folder), entries);
}

TEST_F(StoreTest, AFailedWriteLeavesTheRowAsItWasAndSaysWhy) {
    auto entries = sampleEntries(inbox);
    library->put(entries, folder.path, Table::cache);
    RawDb raw(dbPath);
    raw.lockWrites();
    EXPECT_EQ(errorOf([&] { library->put(std::vector<Entry>{}, folder.path, Table::cache); }),
              "Could not save the local library: database is locked.");
    MoveRecord record =
        MoveRecord::make(entries[0], FileUrl::fromPath(inbox + "/Filed/Documents/x"), "filed");
    EXPECT_EQ(errorOf([&] { library->put(record, record.id.text(), Table::moves); }),
              "Could not save the local library: database is locked.");
    EXPECT_EQ(errorOf([&] { library->remove(Table::cache, folder.path); }), "Could not clear history.");
    raw.unlockWrites();
    EXPECT_EQ(library->entries(folder), entries);
}

// SQLite refuses a value past its length limit (a billion bytes unless lowered, as here); a folder's
// list can be longer than that, so it is kept in rows that each fit, and read back whole.
TEST_F(StoreTest, AListPastSQLitesLimitIsKeptInRowsThatFit) {
    testSeams::sqliteLengthLimit = 16 * 1024;
    Library limited(FileUrl::fromPath(dbPath));
    std::vector<Entry> many;
    for (int i = 0; i < 300; ++i) {
        Entry entry = sampleEntries(inbox)[i % 2];
        entry.url = FileUrl::fromPath(inbox + "/file " + std::to_string(i) + std::string(i % 7 * 40, 'x'));
        many.push_back(entry);
    }
    ASSERT_GT(encodeEntries(many).size(), 4u * 16 * 1024);
    RawDb raw(dbPath);
    library->putEntries(FileUrl::fromPath("/other"), sampleEntries("/other"));

    limited.putEntries(folder, many);
    EXPECT_GT(raw.count("SELECT count(*) FROM cache"), 5);
    EXPECT_EQ(raw.count("SELECT max(length(value)) <= 16 * 1024 FROM cache"), 1);
    EXPECT_EQ(library->entries(folder), many);

    // A shorter list replaces every row of the longer one; the other folder keeps its own.
    const std::vector<Entry> few(many.begin(), many.begin() + 3);
    limited.putEntries(folder, few);
    EXPECT_EQ(raw.count("SELECT count(*) FROM cache"), 2);
    EXPECT_EQ(library->entries(folder), few);

    // Forgetting the folder removes every row of its list.
    limited.putEntries(folder, many);
    library->clear(folder);
    EXPECT_EQ(raw.count("SELECT count(*) FROM cache"), 1);
    EXPECT_TRUE(library->entries(folder).empty());
    EXPECT_EQ(library->entries(FileUrl::fromPath("/other")), sampleEntries("/other"));

    // A value that fits no row is refused with SQLite's reason, and the row stays as it was.
    limited.putEntries(folder, few);
    Entry huge = few[0];
    huge.url = FileUrl::fromPath(inbox + "/" + std::string(20 * 1024, 'h'));
    EXPECT_EQ(errorOf([&] { limited.putEntries(folder, {huge}); }),
              "Could not save the local library: string or blob too big.");
    MoveRecord record = MoveRecord::make(huge, FileUrl::fromPath(inbox + "/Filed/Documents/x"), "filed");
    EXPECT_EQ(errorOf([&] { limited.put(record, record.id.text(), Table::moves); }),
              "Could not save the local library: string or blob too big.");
    EXPECT_EQ(library->entries(folder), few);
}

// A list is encoded in stretches side by side and stored in rows of bounded length: what is stored is
// the encoder's text byte for byte, one row of the whole list or rows of whole entries that are each
// the encoder's text of their own, and too long an entry is still refused with SQLite's reason.
TEST_F(StoreTest, AListWrittenInStretchesIsTheEncodersText) {
    testSeams::listStretchBytes = 1;
    std::vector<Entry> many;
    for (int i = 0; i < 100; ++i) {
        Entry entry = sampleEntries(inbox)[i % 2];
        entry.url = FileUrl::fromPath(inbox + "/caf\xc3\xa9 \"" + std::to_string(i) + std::string(i % 5 * 30, '%'));
        entry.arrived = Instant{i * 1000.125 + 0.5};
        entry.stamp.inode = static_cast<std::uint64_t>(i) << (i % 60);
        entry.stamp.nanos = i * 7919;
        if (i % 3 == 0) entry.origins.append("https://example.com/\"quoted\"\n\x01/" + std::to_string(i));
        many.push_back(entry);
    }
    RawDb raw(dbPath);
    library->putEntries(folder, many);
    EXPECT_EQ(raw.count("SELECT count(*) FROM cache"), 1);
    EXPECT_EQ(raw.bytes("SELECT value FROM cache WHERE key='" + folder.path + "'"), encodeEntries(many));
    EXPECT_EQ(library->entries(folder), many);

    testSeams::wholeListUpTo = 0;
    testSeams::listPartBytes = 2048;
    testSeams::listStretchBytes = 700;
    library->putEntries(folder, many);
    const auto parts = raw.count("SELECT count(*) FROM cache");
    EXPECT_GT(parts, 5);
    EXPECT_EQ(raw.count("SELECT max(length(value)) <= 2048 FROM cache"), 1);
    std::vector<Entry> joined;
    for (int part = 1; part <= parts; ++part) {
        const std::string text = raw.bytes("SELECT value FROM cache WHERE key='" +
                                           (part == 1 ? folder.path : std::to_string(part) + ":" + folder.path) + "'");
        const std::vector<Entry> members = decodeEntries(text);
        EXPECT_EQ(encodeEntries(members), text);
        joined.insert(joined.end(), members.begin(), members.end());
    }
    EXPECT_EQ(joined, many);
    EXPECT_EQ(library->entries(folder), many);
    // An entry that cannot be written, met on another thread after earlier rows are stored, fails the
    // whole list, which stays as it was.
    std::vector<Entry> unwritable = many;
    unwritable[90].arrived = Instant{std::numeric_limits<double>::infinity()};
    EXPECT_THROW(library->putEntries(folder, unwritable), std::invalid_argument);
    EXPECT_EQ(library->entries(folder), many);
    testSeams::wholeListUpTo = std::size_t{64} << 20;

    testSeams::sqliteLengthLimit = 4 * 1024;
    Library limited(FileUrl::fromPath(dbPath));
    limited.putEntries(folder, many);
    EXPECT_GT(raw.count("SELECT count(*) FROM cache"), 5);
    EXPECT_EQ(raw.count("SELECT max(length(value)) <= 4 * 1024 FROM cache"), 1);
    EXPECT_EQ(library->entries(folder), many);

    // Read back piece by piece too, from one row and from several; a row in another spelling, or
    // damaged, is read (or refused) as the whole-row reader reads it.
    testSeams::piecewiseListAbove = 0;
    EXPECT_EQ(library->entries(folder), many);
    library->putEntries(folder, many);
    EXPECT_EQ(library->entries(folder), many);
    const std::string spaced = "[ " + encodeEntries(many).substr(1);
    raw.plant("cache", folder.path, spaced);
    EXPECT_EQ(library->entries(folder), many);
    raw.plant("cache", folder.path, spaced.substr(0, spaced.size() - 1));
    EXPECT_THROW(library->entries(folder), DecodeError);
    limited.putEntries(folder, many);

    Entry huge = many[0];
    huge.url = FileUrl::fromPath(inbox + "/" + std::string(8 * 1024, 'h'));
    EXPECT_EQ(errorOf([&] { limited.putEntries(folder, {huge}); }),
              "Could not save the local library: string or blob too big.");
    EXPECT_EQ(library->entries(folder), many);
}

}  // namespace
}  // namespace tarnwick::test
