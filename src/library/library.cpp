#include "library/library.h"

#include "library/sqlite_statement.h"
#include "records/record_json.h"
#include "records/tarnwick_error.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace tarnwick {

namespace {

constexpr int openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
constexpr const char* setupScript =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE IF NOT EXISTS cache (key TEXT PRIMARY "
    "KEY, value BLOB NOT NULL); CREATE TABLE IF NOT EXISTS moves (key TEXT PRIMARY KEY, value BLOB NOT "
    "NULL);";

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

}  // namespace

std::string_view tableName(Table table) {
    switch (table) {
        case Table::cache:
            return "cache";
        case Table::moves:
            return "moves";
    }
    return "cache";
}

Library::Library(const FileUrl& databaseFile, std::chrono::milliseconds busyTimeout) {
    std::filesystem::create_directories(std::filesystem::path(databaseFile.parent().path));

    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(databaseFile.path.c_str(), &handle, openFlags, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        throw TarnwickError("Could not open the local library.");
    }
    // Another process may be writing the same file; waiting for its lock is better than failing a
    // journal write with a message about disk space.
    sqlite3_busy_timeout(handle, static_cast<int>(busyTimeout.count()));
    if (sqlite3_exec(handle, setupScript, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        throw TarnwickError("Could not prepare the local library.");
    }
    db_ = handle;
}

Library::~Library() {
    if (db_) sqlite3_close(db_);
}

template <class Row>
std::vector<Row> Library::read(std::string_view sql, std::optional<std::string_view> key) {
    Statement statement(db_, sql);
    if (!statement) throw TarnwickError("Could not read the local library.");
    if (key)
        sqlite3_bind_text(statement.get(), 1, key->data(), static_cast<int>(key->size()), SQLITE_TRANSIENT);
    std::vector<Row> rows;
    for (;;) {
        int result = sqlite3_step(statement.get());
        if (result == SQLITE_DONE) return rows;
        if (result != SQLITE_ROW) throw TarnwickError("Could not read a saved record.");
        const void* bytes = sqlite3_column_blob(statement.get(), 0);
        int length = sqlite3_column_bytes(statement.get(), 0);
        if (!bytes) throw TarnwickError("Could not read a saved record.");
        rows.push_back(decodeRow<Row>(
            std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(length))));
    }
}

template std::vector<std::vector<Entry>> Library::read<std::vector<Entry>>(std::string_view,
                                                                           std::optional<std::string_view>);
template std::vector<MoveRecord> Library::read<MoveRecord>(std::string_view, std::optional<std::string_view>);

std::vector<Entry> Library::entries(const FileUrl& folder) {
    auto rows = read<std::vector<Entry>>(librarySql::cachedEntries, cacheKey(folder));
    if (rows.empty()) return {};
    return std::move(rows.front());
}

const std::string& Library::cacheKey(const FileUrl& folder) {
    return folder.path;
}

void Library::putEntries(const FileUrl& folder, const std::vector<Entry>& entries) {
    put(entries, cacheKey(folder), Table::cache);
    // A large folder's list passes through the write-ahead log whole, and SQLite keeps the log file at
    // its largest size for reuse: tens of megabytes beside a library of the same size. The commit has
    // already copied the log into the library (the automatic checkpoint), so emptying it costs little.
    // It is tidying only: the list is already durable, and a failure here changes nothing.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void Library::put(const std::vector<Entry>& entries, std::string_view key, Table table) {
    putValue(encodeEntries(entries), key, table);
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
    if (!statement) throw TarnwickError("Could not prepare a library write.");
    sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) != SQLITE_DONE)
        throw TarnwickError("Could not save the local library. Check available disk space.");
}

void Library::putValue(std::string_view value, std::string_view key, Table table) {
    const std::string sql =
        "INSERT OR REPLACE INTO " + std::string(tableName(table)) + "(key,value) VALUES(?,?)";
    Statement statement(db_, sql);
    if (!statement) throw TarnwickError("Could not prepare a library write.");
    sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    // A non-null pointer even for empty data, so the value binds as a zero-length BLOB, not NULL. The
    // bytes outlive the statement, so SQLite need not copy them (a large folder's list is tens of MB).
    sqlite3_bind_blob64(statement.get(), 2, value.empty() ? "" : value.data(), value.size(), SQLITE_STATIC);
    if (sqlite3_step(statement.get()) != SQLITE_DONE)
        throw TarnwickError("Could not save the local library. Check available disk space.");
}

void Library::remove(Table table, std::string_view key) {
    const std::string sql = "DELETE FROM " + std::string(tableName(table)) + " WHERE key=?";
    Statement statement(db_, sql);
    if (!statement) throw TarnwickError("Could not clear history.");
    sqlite3_bind_text(statement.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) throw TarnwickError("Could not clear history.");
}

bool belongsTo(const MoveRecord& record, const FileUrl& folder) {
    return record.item.url.parent().standardizedPath() == folder.standardizedPath();
}

}  // namespace tarnwick
