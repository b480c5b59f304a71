// SPDX-License-Identifier: GPL-3.0-or-later
// A connected folder, a private home (for the Trash) and a library in a fresh temporary folder.
#pragma once

#include "library/library.h"
#include "library/test_seams.h"
#include "records/move_record.h"
#include "support/stamped_entry.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::test {

// A second, plain connection to the same database, for planting rows and holding its write lock.
class RawDb {
public:
    explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
    // Inserts a moves/cache row whose value is the given bytes, as a BLOB.
    void plant(const std::string& table, const std::string& key, const std::string& value) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, ("INSERT OR REPLACE INTO " + table + "(key,value) VALUES(?,?)").c_str(), -1,
                           &statement, nullptr);
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(statement, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    }
    long long count(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
        long long n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return n;
    }
    // The first column of the first row, as bytes.
    std::string bytes(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
        std::string value;
        if (sqlite3_step(statement) == SQLITE_ROW)
            value.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                         static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    }
    // Takes the database's write lock until rollback, so every write of the library fails.
    void lockWrites() { ASSERT_EQ(exec("BEGIN IMMEDIATE"), SQLITE_OK); }
    void unlockWrites() { exec("ROLLBACK"); }

private:
    sqlite3* db_ = nullptr;
};

// The message of whatever the call throws; empty when it returns.
inline std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// Runs `body` in a forked child and returns the text it produced (or the message of what it threw).
// The child leaves with _exit, so nothing of the parent is torn down twice. `status` receives the
// child's wait status.
inline std::string inChild(const std::function<std::string()>& body, int* status = nullptr) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        try {
            out = body();
        } catch (const std::exception& error) {
            out = error.what();
        }
        ssize_t ignored = ::write(fds[1], out.data(), out.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int waited = 0;
    ::waitpid(pid, &waited, 0);
    if (status) *status = waited;
    return out;
}

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        makeDir(home);
        makeDir(inbox);
        // Tests that hold the database's write lock expect writes to fail, so they need not wait long.
        library = std::make_unique<Library>(FileUrl::fromPath(dbPath), std::chrono::milliseconds(50));
    }
    void TearDown() override {
        testSeams::afterJournal = nullptr;
        testSeams::trash = nullptr;
        testSeams::renameat2Call = nullptr;
        testSeams::afterLink = nullptr;
        testSeams::syncCall = nullptr;
        testSeams::afterTrashInfo = nullptr;
        testSeams::beforeCheckedRename = nullptr;
        testSeams::sqliteLengthLimit = 0;
        testSeams::wholeListUpTo = std::size_t{64} << 20;
        testSeams::listPartBytes = std::size_t{16} << 20;
        testSeams::listStretchBytes = 0;
        testSeams::piecewiseListAbove = std::size_t{64} << 20;
    }

    // A file in the connected folder, as a scan would have seen it.
    Entry addFile(const std::string& name, const std::string& content = "content",
                  Kind kind = Kind::documents) {
        writeFile(inbox + "/" + name, content);
        return entryFor(folder.appending(name), kind);
    }
    static Entry entryFor(const FileUrl& url, Kind kind = Kind::documents) { return stampedEntry(url, kind); }
    // The journal as stored, without settling anything.
    std::vector<MoveRecord> stored() { return library->read<MoveRecord>(librarySql::allMoves); }
    MoveRecord onlyStored() {
        auto records = stored();
        EXPECT_EQ(records.size(), 1u);
        return records.empty() ? MoveRecord{} : records.front();
    }
    std::string trashFiles() const { return home + "/.local/share/Trash/files"; }
    std::string trashInfo() const { return home + "/.local/share/Trash/info"; }

    TempDir temp;
    std::string home = temp / "home";
    ScopedHome scopedHome{home};
    std::string inbox = temp / "inbox";
    FileUrl folder = FileUrl::fromPath(inbox);
    std::string dbPath = temp / "support/Tarnwick/library.sqlite";
    std::unique_ptr<Library> library;
};

// Names table rows after their `what` text, so a failing row reads as the case it stands for.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    }
};

}  // namespace tarnwick::test
