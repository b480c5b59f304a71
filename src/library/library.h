// SPDX-License-Identifier: GPL-3.0-or-later
// The application's local store: the last scan of every connected folder and the journal of every move,
// with the operations that move, restore and settle files against that journal.
#pragma once

#include "records/entry.h"
#include "records/file_url.h"
#include "records/move_record.h"
#include "scanner/sample_keys.h"

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tarnwick {

class LogCheckpointer;

// The tables. Statements name a table only through this closed set, so no caller text ever becomes
// part of SQL.
enum class Table { cache, moves, folders, samples, rules };
std::string_view tableName(Table table);

// The SELECT texts the library reads with.
namespace librarySql {
inline constexpr std::string_view cachedEntries = "SELECT value FROM cache WHERE key=?";
inline constexpr std::string_view cachedSampleKeys = "SELECT value FROM samples WHERE key=?";
inline constexpr std::string_view folderRules = "SELECT value FROM rules WHERE key=?";
inline constexpr std::string_view allMoves = "SELECT value FROM moves";
inline constexpr std::string_view allMovesWithKeys = "SELECT key, value FROM moves";
inline constexpr std::string_view oneMove = "SELECT value FROM moves WHERE key=?";
}  // namespace librarySql

// Synchronous and free of thread affinity: the owner runs its calls one at a time on a serial thread.
// Every failure throws (TarnwickError with the user-visible message, DecodeError for a stored value
// that does not decode, std::system_error or std::filesystem_error from the platform).
class Library {
public:
    // How long a statement waits for another connection (another process on the same file) to finish
    // its write before it fails.
    static constexpr std::chrono::milliseconds defaultBusyTimeout{5000};

    // Creates the file's parent folder if needed, opens the database and prepares its tables.
    explicit Library(const FileUrl& databaseFile, std::chrono::milliseconds busyTimeout = defaultBusyTimeout);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The folder's cached entries; empty when the folder was never scanned.
    std::vector<Entry> entries(const FileUrl& folder);

    // Stores the folder's entries under the key that entries() reads and clear() removes.
    void putEntries(const FileUrl& folder, const std::vector<Entry>& entries);

    // The sample keys of the folder's last scan (ScanResult::sampleKeys), kept beside its entries;
    // none when there are none or the stored ones are not readable (the next scan then reads every
    // sample, and stores its own).
    SampleKeys sampleKeys(const FileUrl& folder);
    void putSampleKeys(const FileUrl& folder, const SampleKeys& keys);

    // The folder's tidy rules as their stored text (the workspace reads and writes the form); nothing
    // when the folder has none stored.
    std::optional<std::string> rulesText(const FileUrl& folder);
    void putRulesText(const FileUrl& folder, std::string_view text);

    void put(const std::vector<Entry>& entries, std::string_view key, Table table);
    void put(const MoveRecord& record, std::string_view key, Table table);
    void remove(Table table, std::string_view key);

    // Every row's value decoded as Row (std::vector<Entry>, MoveRecord, SampleKeys or the bytes as a
    // std::string), in the order SQLite gives.
    template <class Row>
    std::vector<Row> read(std::string_view sql, std::optional<std::string_view> key = std::nullopt);

    // The folder's move records, interrupted ones settled first, newest first. A stored record that no
    // longer decodes is left in place and out of every history; the first load that meets it adds its
    // key to newlyDamaged, so the user hears of it once per process.
    std::vector<MoveRecord> history(const FileUrl& folder, std::vector<std::string>* newlyDamaged = nullptr);
    // Files, archives or trashes one reviewed entry of the connected folder, journalling around it as
    // one file of `action`. A name taken at the destination is kept, and the file takes the next free
    // numbered name there. Gives where the file went.
    FileUrl move(const Entry& entry, Filing filing, const FileUrl& folder,
                 std::optional<RecordId> action = std::nullopt);
    // The same with the whole order: for a filing, `into` names a folder under the connected folder
    // (made when needed) instead of the kind's folder under "Filed"; `rule` names the tidy rule that
    // made the move, kept in its record.
    FileUrl move(const Entry& entry, const MoveOrder& order, const FileUrl& folder);
    // Moves the file of a "filed" or "trashed" record back to its place in the connected folder, or
    // with `underFreeName` to the first free numbered form of its name there. Gives where it went.
    FileUrl restore(const RecordId& id, const FileUrl& folder, bool underFreeName = false);
    // The name a restore could use instead when the record's own name in the folder is taken by
    // another file now; nothing when the name is free or the record cannot be restored.
    std::optional<std::string> freeRestoreName(const RecordId& id, const FileUrl& folder);
    // What undoing a whole action did: how many files went back, and why each of the others stayed.
    struct ActionRestore {
        struct Refusal {
            FileUrl file;
            std::string message;
            bool operator==(const Refusal&) const = default;
        };
        int restored = 0;
        std::vector<Refusal> refusals;
    };
    // Restores every restorable record of the action in the connected folder, each under its own
    // name; the others stay as they are, and say why.
    ActionRestore restoreAction(const RecordId& action, const FileUrl& folder);
    // Forgets the folder: its cached scan and every move record that belongs to it. Files stay.
    void clear(const FileUrl& folder);

private:
    // The one place that says how a folder names its cache row: its path as given, not standardised.
    static const std::string& cacheKey(const FileUrl& folder);
    // The key of part `part` (from 2) of a cached list that is kept in several rows.
    static std::string cachePartKey(std::string_view key, std::size_t part);
    int removeParts(std::string_view key, std::size_t first, Table table);
    void putRecord(const MoveRecord& record);
    void putSettled(const MoveRecord& record);
    void putValue(std::string_view value, std::string_view key, Table table);
    // The cached list of a folder read piece by piece; nothing when it is short, or for the whole-row
    // reader to read.
    std::optional<std::vector<Entry>> entriesInPieces(const FileUrl& folder);
    bool settle(MoveRecord& record);
    std::vector<MoveRecord> readDecodableMoves(std::vector<std::string>* newlyDamaged);
    FileUrl moveToTrash(const Entry& entry, const FileUrl& folder, const MoveOrder& order);
    FileUrl restoreFromTrash(MoveRecord record, bool underFreeName);
    FileUrl restoreFiled(MoveRecord record, const FileUrl& folder, bool underFreeName);
    MoveRecord restorableRecord(const RecordId& id, const FileUrl& folder);
    // Filing folders this application made, so that the last file to leave one takes it along.
    void rememberMadeFolder(const FileUrl& path, int fd);
    void removeMadeFolders(int folderFd, const FileUrl& folder, const std::vector<std::string>& components);
    void forgetMadeFolders(const FileUrl& folder);

    sqlite3* db_ = nullptr;
    std::string file_;
    std::unique_ptr<LogCheckpointer> checkpointer_;
    // "check Trash" records already looked for in the Trash by this library: once per process is
    // enough, as nothing puts a file there later under a record that has given up on it.
    std::set<RecordId> searchedTrash_;
};

// A record belongs to the folder its item was moved from.
bool belongsTo(const MoveRecord& record, const FileUrl& folder);

// The name the entry would have where `filing` puts it, when its own name is taken there now: the
// next free numbered name ("cv (2).docx"); nothing when it keeps its name, for the Trash, and when
// the destination cannot be read. A forecast for the confirmation; the move itself decides.
std::optional<std::string> filedNameFor(const Entry& entry, Filing filing, const FileUrl& folder);
std::optional<std::string> filedNameFor(const Entry& entry, const MoveOrder& order, const FileUrl& folder);

}  // namespace tarnwick
