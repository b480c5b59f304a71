// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/download_sources.h"

#include "scanner/history_snapshot.h"
#include "scanner/read_only_vfs.h"
#include "scanner/read_origins.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <optional>

namespace tarnwick {

namespace {

// Allows for a browser noting the download shortly after it made the file, and for arrival times
// that fall back to whole seconds.
constexpr std::int64_t arrivalSlackMicros = 60'000'000;
// A history that has to be copied (its browser wrote while it was read in place) is not copied beyond
// this size.
constexpr std::uint64_t maxHistoryBytes = std::uint64_t{1} << 30;
// Texts leave SQLite cut to these many bytes or characters (a character is one to four bytes). An
// address keeps at most maxOriginBytes once cleaned; cleaning drops the query and the fragment and
// encodes, which only lengthens what is left, so an address whose part before them is longer than
// that can never be kept (but for a user name and password, which cleaning drops too: an address
// whose part before the query is longer only by them is dropped as well). A path of a file is
// shorter than PATH_MAX bytes, and a file URL encodes each of its bytes in at most three characters.
constexpr int maxAddressChars = static_cast<int>(maxOriginBytes);
constexpr int maxPathChars = 4096;
constexpr int maxFileUrlChars = 7 + 3 * 4096;
// Firefox's record of how a download ended is a small JSON object.
constexpr int maxMetaDataChars = 4096;
// Chromium counts microseconds from 1601-01-01T00:00:00Z.
constexpr std::int64_t chromiumEpochOffsetMicros = 11'644'473'600'000'000;
// A history is read in parts of at least this many keys, and at most this many parts, by at most this
// many connections at once.
constexpr std::uint64_t keysPerPart = 2'000;
constexpr std::uint64_t maxParts = 64;
constexpr std::uint64_t maxConnections = 4;

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// What the lookup in the histories of one scan needs: the folder, whose files it is after, the test
// of a path, and what the reading may still cost.
struct Lookup {
    Lookup(const std::string& folder, const FileNames& names, std::stop_token token,
           const HistoryBudget& budget)
        : folderPrefix(folder.back() == '/' ? folder : folder + "/"),
          wanted(&names),
          stop(std::move(token)),
          deadline(std::chrono::steady_clock::now() + budget.time),
          maxRows(budget.rows),
          maxTextBytes(budget.textBytes) {}

    std::string folderPrefix;  // the folder's path with one trailing slash
    const FileNames* wanted;
    std::stop_token stop;
    std::chrono::steady_clock::time_point deadline;
    std::uint64_t maxRows, maxTextBytes;
    // Spent by every connection of every history together.
    mutable std::atomic<std::uint64_t> rows{0}, textBytes{0};
    // Set once the budget is spent: the history being read then gives nothing, nor do the rest.
    mutable std::atomic<bool> spent{false};

    bool accepts(std::string_view path) const {
        if (path.size() <= folderPrefix.size() || path.substr(0, folderPrefix.size()) != folderPrefix)
            return false;
        if (path.find('/', folderPrefix.size()) != std::string_view::npos) return false;
        return wanted->contains(path.substr(folderPrefix.size()));
    }
    // Counts one row of a query and the text kept from it; false once the budget is spent.
    bool charge(std::size_t bytes) const {
        if (rows.fetch_add(1, std::memory_order_relaxed) + 1 > maxRows ||
            textBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes > maxTextBytes)
            spent = true;
        return !spent;
    }
    bool overtime() const {
        if (!spent && std::chrono::steady_clock::now() >= deadline) spent = true;
        return spent;
    }
};

// Every statement on a connection, the very first included, is interrupted as soon as the scan is
// cancelled or the budget is spent: a view in place of a table can make even "SELECT min(id)" run for
// ever.
int interruptWhenDone(void* lookup) {
    const auto* self = static_cast<const Lookup*>(lookup);
    return self->stop.stop_requested() || self->overtime() ? 1 : 0;
}

Database opened(sqlite3* raw, int result, const Lookup& lookup, const char* setup) {
    Database db(raw);
    if (result != SQLITE_OK) return nullptr;
    sqlite3_progress_handler(db.get(), 1000, &interruptWhenDone, const_cast<Lookup*>(&lookup));
    if (sqlite3_exec(db.get(), setup, nullptr, nullptr, nullptr) != SQLITE_OK) return nullptr;
    return db;
}

// The owner's database, read where it lies through the lock-free read-only layer. Every page is read
// once or twice (a part's rows, the addresses' first pages): a small page cache is reused where the
// default one would be fresh memory, faulted in page by page, for every scan.
Database openInPlace(const std::string& path, const Lookup& lookup) {
    sqlite3* raw = nullptr;
    const int result =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, readOnlyVfsName());
    return opened(raw, result, lookup, "PRAGMA temp_store = MEMORY; PRAGMA cache_size = -256");
}

// The private copy is opened for writing only so that SQLite can replay its log or roll back a
// half-done transaction into it; nothing of ours writes (query_only).
Database openCopy(const std::string& path, const Lookup& lookup) {
    sqlite3* raw = nullptr;
    const int result =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    return opened(raw, result, lookup, "PRAGMA query_only = ON; PRAGMA temp_store = MEMORY");
}

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    return Statement(raw);
}

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// The start of one text of a table, read through an incremental-I/O handle: only the pages that hold
// those bytes are read, where a query would load the whole value, however long, before cutting it.
// Nothing for a missing row, a value that is not text, or a table that is not one.
class TextReader {
public:
    TextReader(sqlite3* db, const char* table, const char* column)
        : db_(db), table_(table), column_(column) {}
    ~TextReader() {
        if (blob_) sqlite3_blob_close(blob_);
    }
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // At most maxAddressChars + 1 bytes, so that usable() tells a cut text.
    std::string_view read(sqlite3_int64 row) {
        int result = blob_ ? sqlite3_blob_reopen(blob_, row)
                           : sqlite3_blob_open(db_, "main", table_, column_, row, 0, &blob_);
        if (result != SQLITE_OK) {
            // A handle that failed to move is of no further use.
            if (blob_) sqlite3_blob_close(blob_);
            blob_ = nullptr;
            return {};
        }
        const int size = std::min(sqlite3_blob_bytes(blob_), maxAddressChars + 1);
        buffer_.resize(static_cast<std::size_t>(size));
        if (sqlite3_blob_read(blob_, buffer_.data(), size, 0) != SQLITE_OK) return {};
        return buffer_;
    }

private:
    sqlite3* db_;
    const char* table_;
    const char* column_;
    sqlite3_blob* blob_ = nullptr;
    std::string buffer_;
};

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The text just after every text that starts with `prefix` (the same bytes, the last one raised):
// a text starts with `prefix` exactly when it lies in [prefix, bound).
std::string upperBound(std::string prefix) {
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
    if (!prefix.empty()) prefix.back() = static_cast<char>(prefix.back() + 1);
    return prefix;
}

// An address as far as cleaning can use it: one that came out of SQLite cut (or that is as long) is
// kept only up to its query or fragment, which cleaning drops anyway; without either it is dropped.
std::string_view usable(std::string_view address) {
    if (address.size() <= static_cast<std::size_t>(maxAddressChars)) return address;
    const auto end = std::find_if(address.begin(), address.begin() + maxAddressChars + 1,
                                  [](char c) { return c == '?' || c == '#'; });
    return end != address.begin() + maxAddressChars + 1
               ? address.substr(0, static_cast<std::size_t>(end - address.begin()))
               : std::string_view();
}

// The part of a history's downloads one connection reads: keys from `first` to `last`.
struct KeyRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// Chromium: the table `downloads`, one row per download with its final (`target_path`) and
// in-progress (`current_path`) path and its `state` (1: complete; a cancelled or interrupted download
// names a file that never arrived), and `downloads_url_chains`, the addresses it was fetched from in
// order: the last is the download's own, the first the one the user followed.
bool readChromium(sqlite3* db, const Lookup& lookup, KeyRange range, DownloadSources& sources) {
    // The folder test runs inside SQLite, so that only the folder's files reach the chains' lookups.
    sqlite3_create_function_v2(
        db, "tarnwick_wanted", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<Lookup*>(&lookup),
        [](sqlite3_context* context, int, sqlite3_value** values) {
            const auto* self = static_cast<const Lookup*>(sqlite3_user_data(context));
            std::string_view paths[2];
            for (int i = 0; i < 2; ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[i]));
                paths[i] = std::string_view(text ? text : "",
                                            static_cast<std::size_t>(sqlite3_value_bytes(values[i])));
            }
            // A finished download's two paths are the same.
            const bool wanted = self->accepts(paths[0]) || (paths[1] != paths[0] && self->accepts(paths[1]));
            sqlite3_result_int(context, wanted ? 1 : 0);
        },
        nullptr, nullptr, nullptr);
    // Only the first and the last address of a chain matter: two lookups in the chains' key per
    // wanted download, whatever the length of its chain. The addresses themselves are read apart,
    // as far as they can be used.
    const Statement statement = prepare(db, R"sql(
        SELECT d.id, substr(d.target_path, 1, ?3), substr(d.current_path, 1, ?3), d.start_time,
               (SELECT c.rowid FROM downloads_url_chains c WHERE c.id = d.id
                ORDER BY c.chain_index LIMIT 1),
               (SELECT c.rowid FROM downloads_url_chains c WHERE c.id = d.id
                ORDER BY c.chain_index DESC LIMIT 1)
        FROM downloads d
        WHERE d.id BETWEEN ?1 AND ?2 AND d.state = 1
          AND tarnwick_wanted(substr(d.target_path, 1, ?3), substr(d.current_path, 1, ?3)))sql");
    if (!statement) return false;
    sqlite3_stmt* const row = statement.get();
    sqlite3_bind_int64(row, 1, range.first);
    sqlite3_bind_int64(row, 2, range.last);
    sqlite3_bind_int(row, 3, maxPathChars + 1);
    TextReader referrers(db, "downloads", "referrer"), tabUrls(db, "downloads", "tab_url"),
        chains(db, "downloads_url_chains", "url");
    std::string first;
    int step;
    while ((step = sqlite3_step(row)) == SQLITE_ROW) {
        const sqlite3_int64 id = sqlite3_column_int64(row, 0);
        const std::string_view target = columnText(row, 1);
        const std::string_view path = lookup.accepts(target) ? target : columnText(row, 2);
        const bool chained = sqlite3_column_type(row, 4) != SQLITE_NULL;
        const sqlite3_int64 firstRow = sqlite3_column_int64(row, 4), lastRow = sqlite3_column_int64(row, 5);
        first = chained ? usable(chains.read(firstRow)) : std::string_view();
        // A chain of one address (most downloads) is read once.
        const std::string_view last = !chained              ? std::string_view()
                                      : lastRow == firstRow ? std::string_view(first)
                                                            : usable(chains.read(lastRow));
        const std::string_view referrer = usable(referrers.read(id)), tabUrl = usable(tabUrls.read(id));
        if (!lookup.charge(path.size() + referrer.size() + tabUrl.size() + first.size() + last.size()))
            return false;
        // The chain's last address is the download's own, its first the one the user followed.
        sources.add(path, sqlite3_column_int64(row, 3) - chromiumEpochOffsetMicros, last,
                    {first, referrer, tabUrl});
    }
    return step == SQLITE_DONE;
}

// The path of a file URL as Firefox writes them ("file:///" and the path, percent-encoded) into
// `path`, whose memory is reused from call to call; false for any other form.
bool firefoxFilePath(std::string_view url, std::string& path) {
    constexpr std::string_view scheme = "file://";
    if (url.substr(0, scheme.size()) != scheme || url.size() == scheme.size() || url[scheme.size()] != '/')
        return false;
    url.remove_prefix(scheme.size());
    path.clear();
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    while (!url.empty()) {
        // Plain runs are copied whole, up to the next escape.
        const std::size_t escape = std::min(url.find('%'), url.size());
        const std::string_view run = url.substr(0, escape);
        if (run.find('?') != std::string_view::npos || run.find('#') != std::string_view::npos) return false;
        path.append(run);
        url.remove_prefix(escape);
        if (url.empty()) break;
        if (url.size() < 3) return false;
        const int high = hex(url[1]), low = hex(url[2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return false;
        path.push_back(static_cast<char>(high * 16 + low));
        url.remove_prefix(3);
    }
    return true;
}

// The path of a file URL into `path`; false when it is not one of a local file.
bool filePathOf(std::string_view url, std::string& path) {
    if (firefoxFilePath(url, path)) return true;
    auto file = FileUrl::parse(url);
    if (!file) return false;
    path = std::move(file->path);
    return true;
}

// The Firefox family: a download is the annotation "downloads/destinationFileURI" (in `moz_annos`,
// named in `moz_anno_attributes`) on the `moz_places` row of its address; the annotation's content
// is the file's URL. The page it came from is the source of the download's visit (`from_visit` of
// the `moz_historyvisits` row of type 7, a download).
bool readFirefox(sqlite3* db, const Lookup& lookup, KeyRange range, DownloadSources& sources) {
    sqlite3_create_function_v2(
        db, "tarnwick_wanted_url", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<Lookup*>(&lookup),
        [](sqlite3_context* context, int, sqlite3_value** values) {
            const auto* self = static_cast<const Lookup*>(sqlite3_user_data(context));
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
            const std::string_view url(text ? text : "",
                                       static_cast<std::size_t>(sqlite3_value_bytes(values[0])));
            // Decoded into one buffer per thread: this runs for every download of the folder.
            thread_local std::string path;
            bool wanted;
            if (firefoxFilePath(url, path))
                wanted = self->accepts(path);
            else if (const std::optional<FileUrl> file = FileUrl::parse(url))
                wanted = self->accepts(file->path);
            else
                wanted = false;
            sqlite3_result_int(context, wanted ? 1 : 0);
        },
        nullptr, nullptr, nullptr);
    // Firefox notes how a download ended ("downloads/metaData", a JSON object whose "state" is 1 for
    // one that finished) on the same place; a download without it never finished.
    // The addresses (of the download's place and of the page's) are read apart, as far as they can
    // be used.
    const Statement statement = prepare(db, R"sql(
        SELECT substr(a.content, 1, ?5), a.dateAdded, a.place_id,
               (SELECT f.place_id FROM moz_historyvisits v
                  JOIN moz_historyvisits f ON f.id = v.from_visit
                WHERE v.place_id = a.place_id AND v.visit_type = 7
                ORDER BY v.visit_date DESC LIMIT 1)
        FROM moz_annos a
        WHERE a.anno_attribute_id =
                (SELECT id FROM moz_anno_attributes WHERE name = 'downloads/destinationFileURI')
          AND a.id BETWEEN ?3 AND ?4
          AND a.content >= ?1 AND a.content < ?2 AND tarnwick_wanted_url(substr(a.content, 1, ?5))
          AND (SELECT json_extract(substr(m.content, 1, ?6), '$.state') FROM moz_annos m
               WHERE m.place_id = a.place_id
                 AND m.anno_attribute_id =
                       (SELECT id FROM moz_anno_attributes WHERE name = 'downloads/metaData')
                 AND json_valid(substr(m.content, 1, ?6))) = 1)sql");
    if (!statement) return false;
    // Only characters that every file URL writer leaves as they are narrow the range: the rest of
    // the folder's path is checked on the decoded URL.
    const std::string& prefix = lookup.folderPrefix;
    const auto plain = std::find_if(prefix.begin(), prefix.end(), [](char c) {
        return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                 c == '-' || c == '.' || c == '_');
    });
    const std::string urlPrefix = "file://" + std::string(prefix.begin(), plain);
    bindText(statement.get(), 1, urlPrefix);
    bindText(statement.get(), 2, upperBound(urlPrefix));
    sqlite3_bind_int64(statement.get(), 3, range.first);
    sqlite3_bind_int64(statement.get(), 4, range.last);
    sqlite3_bind_int(statement.get(), 5, maxFileUrlChars + 1);
    sqlite3_bind_int(statement.get(), 6, maxMetaDataChars);
    TextReader places(db, "moz_places", "url");
    std::string path, own;
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (!filePathOf(columnText(statement.get(), 0), path)) continue;
        own = usable(places.read(sqlite3_column_int64(statement.get(), 2)));
        const std::string_view page = sqlite3_column_type(statement.get(), 3) == SQLITE_NULL
                                          ? std::string_view()
                                          : usable(places.read(sqlite3_column_int64(statement.get(), 3)));
        if (!lookup.charge(path.size() + own.size() + page.size())) return false;
        sources.add(path, sqlite3_column_int64(statement.get(), 1), own, {page});
    }
    return step == SQLITE_DONE;
}

// Reads one history's records in `range` into `sources` on the connection `db`.
bool readRange(sqlite3* db, BrowserFamily family, const Lookup& lookup, KeyRange range,
               DownloadSources& sources) {
    return family == BrowserFamily::chromium ? readChromium(db, lookup, range, sources)
                                             : readFirefox(db, lookup, range, sources);
}

// The keys of a history's downloads, first to last; nothing for a history without downloads (or
// without the table).
std::optional<KeyRange> keysOf(sqlite3* db, BrowserFamily family) {
    const Statement statement =
        prepare(db, family == BrowserFamily::chromium ? "SELECT min(id), max(id) FROM downloads"
                                                      : "SELECT min(id), max(id) FROM moz_annos");
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW ||
        sqlite3_column_type(statement.get(), 0) == SQLITE_NULL)
        return std::nullopt;
    return KeyRange{sqlite3_column_int64(statement.get(), 0), sqlite3_column_int64(statement.get(), 1)};
}

// Reads one history's records into `sources`, with connections that `open` makes; false when the
// database could not be read through. A long history is read in parts of consecutive keys, which a
// few connections take in turn side by side: a folder's files are mostly the newest downloads, so
// small parts spread those over the connections too.
template <class Open>
bool readHistory(const Open& open, BrowserFamily family, const Lookup& lookup, DownloadSources& sources) {
    const Database db = open();
    if (!db) return false;
    // The query runs even on an empty history, so that a foreign or damaged database is told apart.
    const std::optional<KeyRange> keys = keysOf(db.get(), family);
    if (!keys) return readRange(db.get(), family, lookup, KeyRange{0, -1}, sources);
    const std::uint64_t span =
        static_cast<std::uint64_t>(keys->last) - static_cast<std::uint64_t>(keys->first);
    const std::uint64_t parts = std::min(span / keysPerPart + 1, maxParts);
    const std::uint64_t partSpan = span / parts + 1;
    const auto rangeOf = [&](std::uint64_t part) {
        const std::int64_t first = keys->first + static_cast<std::int64_t>(part * partSpan);
        return KeyRange{first,
                        part + 1 == parts ? keys->last : first + static_cast<std::int64_t>(partSpan) - 1};
    };
    std::vector<DownloadSources> found(parts);
    std::atomic<std::uint64_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&](sqlite3* connection) {
        for (std::uint64_t part; !failed && (part = next++) < parts;)
            if (!readRange(connection, family, lookup, rangeOf(part), found[part])) failed = true;
    };
    std::vector<std::future<void>> others;
    for (std::uint64_t connection = 1; connection < std::min(parts, maxConnections); ++connection)
        others.push_back(std::async(std::launch::async, [&] {
            const Database own = open();
            if (own)
                work(own.get());
            else
                failed = true;
        }));
    work(db.get());
    for (auto& other : others) other.get();
    if (failed) return false;
    for (DownloadSources& part : found) sources.absorb(std::move(part));
    return true;
}

// Reads the database where it lies, without locks: only the pages the queries need are read.
// Nothing when the owner wrote to it meanwhile (what was read may be torn) or it cannot be read so.
std::optional<DownloadSources> readInPlace(const HistoryFile& history, const Lookup& lookup) {
    const DatabaseState before = databaseState(history.path);
    if (!before.database.exists) return std::nullopt;
    DownloadSources found;
    if (!readHistory([&] { return openInPlace(history.path, lookup); }, history.family, lookup, found))
        return std::nullopt;
    if (!(databaseState(history.path) == before)) return std::nullopt;
    return found;
}

// Reads a private copy of the database and its logs, the way for a database that keeps changing.
std::optional<DownloadSources> readCopy(const HistoryFile& history, const Lookup& lookup,
                                        const std::string& folder) {
    const std::optional<std::string> copy = copyDatabase(history.path, folder, "history", maxHistoryBytes);
    if (!copy) return std::nullopt;
    DownloadSources found;
    const bool read = readHistory([&] { return openCopy(*copy, lookup); }, history.family, lookup, found);
    // The copy goes as soon as it is read, so that at most one occupies the memory file system.
    for (const char* suffix : {"", "-wal", "-journal", "-shm"}) ::unlink((*copy + suffix).c_str());
    if (!read) return std::nullopt;
    return found;
}

}  // namespace

namespace {

std::uint32_t tagOf(std::uint64_t hash) {
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    return tag == 0 ? 1 : tag;
}

}  // namespace

FileNames::FileNames(const std::vector<std::string_view>& names) {
    std::size_t capacity = 16;
    while (capacity < 2 * names.size()) capacity *= 2;
    tags_.assign(capacity, 0);
    names_.resize(capacity);
    mask_ = capacity - 1;
    for (std::string_view name : names) {
        const std::uint64_t hash = hashOf(name);
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            if (tags_[at] == 0) {
                tags_[at] = tag;
                names_[at] = name;
                break;
            }
            if (tags_[at] == tag && names_[at] == name) break;
        }
    }
}

std::uint64_t FileNames::hashOf(std::string_view name) {
    // FNV-1a, then mixed so that the low bits that pick a slot depend on every byte.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    hash ^= hash >> 29;
    hash *= 0xbf58476d1ce4e5b9ull;
    return hash ^ (hash >> 32);
}

bool FileNames::contains(std::string_view name) const {
    const std::uint64_t hash = hashOf(name);
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
        if (tags_[at] == 0) return false;
        if (tags_[at] == tag && names_[at] == name) return true;
    }
}

DownloadSources::Text DownloadSources::store(std::string_view text) {
    const Text stored{text_.size(), text.size()};
    text_.append(text);
    return stored;
}

void DownloadSources::add(std::string_view path, std::int64_t unixMicros, std::string_view own,
                          std::initializer_list<std::string_view> before) {
    Record record;
    record.path = store(path);
    record.unixMicros = unixMicros;
    record.firstAddress = static_cast<std::uint32_t>(addresses_.size());
    // The download's own address keeps its place even when the history has none.
    addresses_.push_back(store(own));
    record.addressCount = 1;
    for (std::string_view address : before) {
        if (address.empty()) continue;
        addresses_.push_back(store(address));
        ++record.addressCount;
    }
    records_.push_back(record);
    slots_.clear();
}

void DownloadSources::absorb(DownloadSources&& other) {
    if (records_.empty()) {
        *this = std::move(other);
        other = DownloadSources();
        slots_.clear();
        return;
    }
    const std::size_t textShift = text_.size();
    const auto addressShift = static_cast<std::uint32_t>(addresses_.size());
    text_.append(other.text_);
    for (Text address : other.addresses_)
        addresses_.push_back(Text{address.offset + textShift, address.size});
    for (Record record : other.records_) {
        record.path.offset += textShift;
        record.firstAddress += addressShift;
        records_.push_back(record);
    }
    other = DownloadSources();
    slots_.clear();
}

std::size_t DownloadSources::slotOf(std::string_view path) const {
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = std::hash<std::string_view>{}(path);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = slots_[at];
        if (slot == 0 || textOf(records_[slot - 1].path) == path) return at;
    }
}

void DownloadSources::index() {
    std::size_t capacity = 16;
    while (capacity < 2 * records_.size()) capacity *= 2;
    slots_.assign(capacity, 0);
    for (std::size_t i = 0; i < records_.size(); ++i) {
        std::uint32_t& slot = slots_[slotOf(textOf(records_[i].path))];
        records_[i].older = slot;
        slot = static_cast<std::uint32_t>(i + 1);
    }
}

std::vector<std::string> DownloadSources::sourcesFor(std::string_view path, Instant arrived) const {
    if (slots_.empty()) return {};
    const std::uint32_t first = slots_[slotOf(path)];
    const auto arrivedMicros = static_cast<std::int64_t>(arrived.unixSeconds() * 1e6);
    const Record* best = nullptr;
    for (std::uint32_t at = first; at != 0; at = records_[at - 1].older) {
        const Record& record = records_[at - 1];
        if (record.unixMicros > arrivedMicros + arrivalSlackMicros) continue;
        // Newest added first: among records of the same moment the one added last, the browser's
        // later record, wins.
        if (!best || record.unixMicros > best->unixMicros) best = &record;
    }
    if (!best) return {};
    // Without the address the bytes came from, a page or a redirect on the way would stand in for it.
    if (cleanOrigins({std::string(textOf(addresses_[best->firstAddress]))}).empty()) return {};
    std::vector<std::string> addresses;
    addresses.reserve(best->addressCount);
    for (std::uint32_t i = 0; i < best->addressCount; ++i)
        addresses.emplace_back(textOf(addresses_[best->firstAddress + i]));
    return cleanOrigins(addresses);
}

DownloadSources readDownloadSources(const std::vector<HistoryFile>& histories, const FileUrl& folder,
                                    const FileNames& wanted, std::stop_token stop,
                                    const HistoryBudget& budget) {
    DownloadSources sources;
    const Lookup lookup(folder.path, wanted, stop, budget);
    // Made when a first history needs copying; empty when none could be made.
    std::optional<std::optional<PrivateFolder>> copies;
    for (const HistoryFile& history : histories) {
        if (stop.stop_requested() || lookup.overtime()) break;
        std::optional<DownloadSources> found = readInPlace(history, lookup);
        // A browser that wrote meanwhile: its files are copied and the copies read instead.
        if (!found && !stop.stop_requested() && !lookup.overtime()) {
            if (!copies) copies.emplace(PrivateFolder::make());
            if (*copies) found = readCopy(history, lookup, (*copies)->path());
        }
        // What a history gave before the budget ran out is only part of it.
        if (lookup.spent) break;
        if (found) sources.absorb(std::move(*found));
    }
    sources.index();
    return sources;
}

}  // namespace tarnwick
