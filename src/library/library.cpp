// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/library.h"

#include "library/library_text.h"
#include "library/log_checkpointer.h"
#include "library/sqlite_statement.h"
#include "library/test_seams.h"
#include "records/entry_list_reader.h"
#include "records/entry_list_writer.h"
#include "records/record_json.h"
#include "records/tarnwick_error.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <memory>
#include <span>
#include <mutex>
#include <set>
#include <string>

namespace tarnwick {

namespace {

constexpr int openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
// A new library is made with pages of 32 KiB, not SQLite's 4 KiB: most of it is a folder's list in
// rows of megabytes, which SQLite writes a page at a time, each a write to the log and one more to
// the library. (A library made earlier keeps its pages; both are read alike.)
constexpr const char* setupScript =
    "PRAGMA page_size=32768; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE IF NOT EXISTS cache (key TEXT PRIMARY "
    "KEY, value BLOB NOT NULL); CREATE TABLE IF NOT EXISTS moves (key TEXT PRIMARY KEY, value BLOB NOT "
    "NULL); CREATE TABLE IF NOT EXISTS folders (key TEXT PRIMARY KEY, value BLOB NOT NULL); CREATE TABLE IF "
    "NOT EXISTS samples (key TEXT PRIMARY KEY, value BLOB NOT NULL); CREATE TABLE IF NOT EXISTS rules (key "
    "TEXT PRIMARY KEY, value BLOB NOT NULL);";

// The disk-space advice fits a full disk only; every other failed write says what SQLite found (a
// value too big, a database locked or read-only, an I/O error).
[[noreturn]] void failSave(sqlite3* db, int result) {
    if (result == SQLITE_FULL)
        throw libraryError(
            QT_TRANSLATE_NOOP("Library", "Could not save the local library. Check available disk space."));
    throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not save the local library: %1."),
                       sqlite3_errmsg(db));
}

// Several statements that stand or fall together: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) {}
    ~Transaction() {
        if (open_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    int begin() {
        const int result = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        open_ = result == SQLITE_OK;
        return result;
    }
    int commit() {
        const int result = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        if (result == SQLITE_OK) open_ = false;
        return result;
    }

private:
    sqlite3* db_;
    bool open_ = false;
};

// Deletes the row under `key`; SQLITE_DONE whether or not there was one.
int deleteRow(sqlite3* db, Table table, std::string_view key) {
    Statement statement(db, "DELETE FROM " + std::string(tableName(table)) + " WHERE key=?");
    if (!statement) return SQLITE_ERROR;
    sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(statement.get());
}

template <class Row>
Row decodeRow(std::string_view bytes);
template <>
std::vector<Entry> decodeRow<std::vector<Entry>>(std::string_view bytes) {
    return decodeEntries(bytes);
}
template <>
MoveRecord decodeRow<MoveRecord>(std::string_view bytes) {
    return decodeMoveRecord(bytes);
}
template <>
std::string decodeRow<std::string>(std::string_view bytes) {
    return std::string(bytes);
}
template <>
SampleKeys decodeRow<SampleKeys>(std::string_view bytes) {
    return SampleKeys::parse(bytes);
}

// True only the first time this process meets the damaged row `key` of the library file `file`: the
// workspace opens the library anew when it returns to the sample, and the user need not hear twice.
bool firstReportOf(const std::string& file, const std::string& key) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>> reported;
    const std::lock_guard lock(mutex);
    return reported.emplace(file, key).second;
}

}  // namespace

std::string_view tableName(Table table) {
    switch (table) {
        case Table::cache:
            return "cache";
        case Table::moves:
            return "moves";
        case Table::folders:
            return "folders";
        case Table::samples:
            return "samples";
        case Table::rules:
            return "rules";
    }
    return "cache";
}

Library::Library(const FileUrl& databaseFile, std::chrono::milliseconds busyTimeout) {
    std::filesystem::create_directories(std::filesystem::path(databaseFile.parent().path));

    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(databaseFile.path.c_str(), &handle, openFlags, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not open the local library."));
    }
    // Another process may be writing the same file; waiting for its lock is better than failing a
    // journal write.
    sqlite3_busy_timeout(handle, static_cast<int>(busyTimeout.count()));
    if (testSeams::sqliteLengthLimit > 0)
        sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, testSeams::sqliteLengthLimit);
    if (sqlite3_exec(handle, setupScript, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not prepare the local library."));
    }
    db_ = handle;
    file_ = databaseFile.path;
    checkpointer_ = std::make_unique<LogCheckpointer>(file_, busyTimeout);
    checkpointer_->watch(db_);
}

Library::~Library() {
    // The checkpointer first: the commit hook points at it. The last connection's close copies
    // whatever the log still holds.
    checkpointer_.reset();
    if (db_) sqlite3_close(db_);
}

template <class Row>
std::vector<Row> Library::read(std::string_view sql, std::optional<std::string_view> key) {
    Statement statement(db_, sql);
    if (!statement) throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not read the local library."));
    if (key)
        sqlite3_bind_text(statement.get(), 1, key->data(), static_cast<int>(key->size()), SQLITE_TRANSIENT);
    std::vector<Row> rows;
    for (;;) {
        int result = sqlite3_step(statement.get());
        if (result == SQLITE_DONE) return rows;
        if (result != SQLITE_ROW)
            throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not read a saved record."));
        const void* bytes = sqlite3_column_blob(statement.get(), 0);
        int length = sqlite3_column_bytes(statement.get(), 0);
        if (!bytes) throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not read a saved record."));
        rows.push_back(decodeRow<Row>(
            std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(length))));
    }
}

template std::vector<std::vector<Entry>> Library::read<std::vector<Entry>>(std::string_view,
                                                                           std::optional<std::string_view>);
template std::vector<MoveRecord> Library::read<MoveRecord>(std::string_view, std::optional<std::string_view>);
template std::vector<SampleKeys> Library::read<SampleKeys>(std::string_view, std::optional<std::string_view>);
template std::vector<std::string> Library::read<std::string>(std::string_view, std::optional<std::string_view>);

std::vector<MoveRecord> Library::readDecodableMoves(std::vector<std::string>* newlyDamaged) {
    Statement statement(db_, librarySql::allMovesWithKeys);
    if (!statement) throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not read the local library."));
    std::vector<MoveRecord> rows;
    for (;;) {
        int result = sqlite3_step(statement.get());
        if (result == SQLITE_DONE) return rows;
        if (result != SQLITE_ROW)
            throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not read a saved record."));
        const auto* keyText = sqlite3_column_text(statement.get(), 0);
        std::string key = keyText ? reinterpret_cast<const char*>(keyText) : std::string();
        const void* bytes = sqlite3_column_blob(statement.get(), 1);
        const int length = sqlite3_column_bytes(statement.get(), 1);
        try {
            if (!bytes) throw DecodeError("empty record");
            rows.push_back(decodeMoveRecord(
                std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(length))));
        } catch (const DecodeError&) {
            // One damaged record must not take the whole journal with it: the others still settle and
            // restore. The row stays for whoever wants to inspect it.
            if (firstReportOf(file_, key) && newlyDamaged) newlyDamaged->push_back(std::move(key));
        }
    }
}

std::vector<Entry> Library::entries(const FileUrl& folder) {
    // A long list is read from its rows a piece at a time, neither SQLite nor the reader holding its
    // text whole (hundreds of megabytes at a million entries, beside the entries made from it).
    if (auto entries = entriesInPieces(folder)) return std::move(*entries);
    auto rows = read<std::vector<Entry>>(librarySql::cachedEntries, cacheKey(folder));
    if (rows.empty()) return {};
    std::vector<Entry> entries = std::move(rows.front());
    for (std::size_t part = 2;; ++part) {
        auto more = read<std::vector<Entry>>(librarySql::cachedEntries, cachePartKey(cacheKey(folder), part));
        if (more.empty()) return entries;
        entries.insert(entries.end(), std::make_move_iterator(more.front().begin()),
                       std::make_move_iterator(more.front().end()));
    }
}

std::optional<std::vector<Entry>> Library::entriesInPieces(const FileUrl& folder) {
    using Blob = std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)>;
    std::vector<Blob> blobs;
    std::size_t total = 0;
    for (std::size_t part = 1;; ++part) {
        const std::string key = part == 1 ? cacheKey(folder) : cachePartKey(cacheKey(folder), part);
        Statement statement(db_, "SELECT rowid FROM cache WHERE key=?");
        if (!statement) throw TarnwickError("Could not read the local library.");
        sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        const int result = sqlite3_step(statement.get());
        if (result == SQLITE_DONE) break;
        if (result != SQLITE_ROW) throw TarnwickError("Could not read a saved record.");
        sqlite3_blob* opened = nullptr;
        const int opening =
            sqlite3_blob_open(db_, "main", "cache", "value", sqlite3_column_int64(statement.get(), 0), 0, &opened);
        Blob blob(opened, sqlite3_blob_close);
        // A value that is no text or bytes is for the whole-row reader to refuse.
        if (opening != SQLITE_OK) return std::nullopt;
        total += static_cast<std::size_t>(sqlite3_blob_bytes(blob.get()));
        blobs.push_back(std::move(blob));
    }
    if (total <= testSeams::piecewiseListAbove) return std::nullopt;
    std::vector<ListPieces> lists;
    // Read by one thread of the reader, straight through each blob.
    std::atomic<bool> failed{false};
    for (const Blob& opened : blobs) {
        sqlite3_blob* blob = opened.get();
        const auto size = static_cast<std::size_t>(sqlite3_blob_bytes(blob));
        lists.push_back(ListPieces{size, [blob, size, &failed](std::size_t offset, char* into, std::size_t room) {
                                       const std::size_t n = std::min(room, size - offset);
                                       if (n == 0) return std::size_t{0};
                                       if (sqlite3_blob_read(blob, into, static_cast<int>(n), static_cast<int>(offset)) !=
                                           SQLITE_OK) {
                                           failed = true;
                                           return std::size_t{0};
                                       }
                                       return n;
                                   }});
    }
    auto entries = readEntryListsInPieces(lists);
    if (failed) throw TarnwickError("Could not read a saved record.");
    return entries;
}

SampleKeys Library::sampleKeys(const FileUrl& folder) {
    auto rows = read<SampleKeys>(librarySql::cachedSampleKeys, cacheKey(folder));
    return rows.empty() ? SampleKeys() : std::move(rows.front());
}

void Library::putSampleKeys(const FileUrl& folder, const SampleKeys& keys) {
    putValue(keys.serialized(), cacheKey(folder), Table::samples);
}

std::optional<std::string> Library::rulesText(const FileUrl& folder) {
    auto rows = read<std::string>(librarySql::folderRules, cacheKey(folder));
    if (rows.empty()) return std::nullopt;
    return std::move(rows.front());
}

void Library::putRulesText(const FileUrl& folder, std::string_view text) {
    putValue(text, cacheKey(folder), Table::rules);
}

const std::string& Library::cacheKey(const FileUrl& folder) {
    return folder.path;
}

// A folder's key is its absolute path, which starts with "/"; these keys never do.
std::string Library::cachePartKey(std::string_view key, std::size_t part) {
    return std::to_string(part) + ":" + std::string(key);
}

void Library::putEntries(const FileUrl& folder, const std::vector<Entry>& entries) {
    // A large folder's list passes through the write-ahead log whole; the checkpointer copies it into
    // the library after the commit, on its own thread, and then empties the log file (SQLite would
    // keep it at its largest size for reuse: hundreds of megabytes beside a library of the same size).
    // The list is durable once the commit returns.
    put(entries, cacheKey(folder), Table::cache);
}

// SQLite refuses a value past its length limit (a billion bytes by default), and a folder's list can
// be longer: a million files whose names need escaping take more than that. So a long list is kept
// in parts, each a JSON array of whole entries that fits, the first under the folder's own key; one
// entry is at most some tens of kilobytes (a path, a stamp, a few addresses). The parts are written
// together, and parts a longer earlier list left behind go with them.
//
// A list of up to some tens of megabytes is one row. A longer one goes in rows of a few megabytes
// each, which SQLite takes bound whole, while the next rows are encoded on other threads: neither
// the list's text nor SQLite's copy of it is ever held whole.
void Library::put(const std::vector<Entry>& entries, std::string_view key, Table table) {
    const auto limit = static_cast<std::size_t>(sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1));
    // Room for the key and the row's own header beside the value.
    const std::size_t room = limit > key.size() + 1024 ? limit - key.size() - 1024 : 1;
    const EntryRows sizes{.wholeUpTo = std::min(room, testSeams::wholeListUpTo),
                          .partBytes = std::min(room, testSeams::listPartBytes),
                          .stretchBytes = testSeams::listStretchBytes};

    Transaction transaction(db_);
    if (const int result = transaction.begin(); result != SQLITE_OK) failSave(db_, result);
    std::size_t parts = 0;
    writeEntryRows(entries, sizes, [&](std::string_view text) {
        ++parts;
        putValue(text, parts == 1 ? std::string(key) : cachePartKey(key, parts), table);
    });
    if (const int result = removeParts(key, parts + 1, table); result != SQLITE_DONE) failSave(db_, result);
    if (const int result = transaction.commit(); result != SQLITE_OK) failSave(db_, result);
}

void Library::put(const MoveRecord& record, std::string_view key, Table table) {
    putValue(encodeMoveRecord(record), key, table);
}

void Library::putRecord(const MoveRecord& record) {
    put(record, record.id.text(), Table::moves);
}

void Library::putSettled(const MoveRecord& record) {
    putRecord(record);
    // A row written by another program under a lower-case form of the id would stay beside the
    // settled one and be listed (and settled) again; the application keys records upper-case only.
    const std::string key = record.id.text();
    Statement statement(db_, "DELETE FROM moves WHERE upper(key)=?1 AND key<>?1");
    if (!statement) throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not prepare a library write."));
    sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int result = sqlite3_step(statement.get()); result != SQLITE_DONE) failSave(db_, result);
}

void Library::putValue(std::string_view value, std::string_view key, Table table) {
    const std::string sql =
        "INSERT OR REPLACE INTO " + std::string(tableName(table)) + "(key,value) VALUES(?,?)";
    Statement statement(db_, sql);
    if (!statement) throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not prepare a library write."));
    sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // A non-null pointer even for empty data, so the value binds as a zero-length BLOB, not NULL. A
    // value past SQLite's limit fails here, and unnoticed it would be stored as NULL. The bytes
    // outlive the statement, so SQLite need not copy them (a large folder's list is tens of MB).
    if (const int result = sqlite3_bind_blob64(statement.get(), 2, value.empty() ? "" : value.data(),
                                               value.size(), SQLITE_STATIC);
        result != SQLITE_OK)
        failSave(db_, result);
    if (const int result = sqlite3_step(statement.get()); result != SQLITE_DONE) failSave(db_, result);
}

// Parts of a cached list from `first` on. They are numbered without gaps (they change only inside
// a transaction), so the first missing one ends them.
int Library::removeParts(std::string_view key, std::size_t first, Table table) {
    if (table != Table::cache) return SQLITE_DONE;
    for (std::size_t part = first;; ++part) {
        if (const int result = deleteRow(db_, table, cachePartKey(key, part)); result != SQLITE_DONE)
            return result;
        if (sqlite3_changes(db_) == 0) return SQLITE_DONE;
    }
}

void Library::remove(Table table, std::string_view key) {
    // A cached list goes with all its parts or not at all.
    Transaction transaction(db_);
    if (table == Table::cache && transaction.begin() != SQLITE_OK)
        throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not clear history."));
    if (deleteRow(db_, table, key) != SQLITE_DONE || removeParts(key, 2, table) != SQLITE_DONE)
        throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not clear history."));
    if (table == Table::cache && transaction.commit() != SQLITE_OK)
        throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not clear history."));
}

bool belongsTo(const MoveRecord& record, const FileUrl& folder) {
    return record.item.url.parent().standardizedPath() == folder.standardizedPath();
}

}  // namespace tarnwick
