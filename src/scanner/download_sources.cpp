#include "scanner/download_sources.h"

#include "scanner/history_snapshot.h"
#include "scanner/read_only_vfs.h"
#include "scanner/read_origins.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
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
// Chromium counts microseconds from 1601-01-01T00:00:00Z.
constexpr std::int64_t chromiumEpochOffsetMicros = 11'644'473'600'000'000;

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The owner's database, read where it lies through the lock-free read-only layer.
Database openInPlace(const std::string& path) {
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, readOnlyVfsName());
    Database db(raw);
    if (opened != SQLITE_OK) return nullptr;
    if (sqlite3_exec(db.get(), "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK)
        return nullptr;
    return db;
}

// The private copy is opened for writing only so that SQLite can replay its log or roll back a
// half-done transaction into it; nothing of ours writes (query_only).
Database openCopy(const std::string& path) {
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (opened != SQLITE_OK) return nullptr;
    if (sqlite3_exec(db.get(), "PRAGMA query_only = ON; PRAGMA temp_store = MEMORY", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        return nullptr;
    return db;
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

// What the lookup in one history needs: the folder, whose files it is after, and the test of a path.
struct Lookup {
    std::string folderPrefix;  // the folder's path with one trailing slash
    const FileNames* wanted;
    std::stop_token stop;

    bool accepts(std::string_view path) const {
        if (path.size() <= folderPrefix.size() || path.substr(0, folderPrefix.size()) != folderPrefix)
            return false;
        if (path.find('/', folderPrefix.size()) != std::string_view::npos) return false;
        return wanted->contains(path.substr(folderPrefix.size()));
    }
};

// A history's query is interrupted as soon as the scan is cancelled.
int interruptWhenStopped(void* lookup) {
    return static_cast<const Lookup*>(lookup)->stop.stop_requested() ? 1 : 0;
}

void addAddress(std::vector<std::string>& addresses, std::string_view address) {
    if (!address.empty()) addresses.emplace_back(address);
}

// The addresses of a chain, given one a line (a web address holds no line break).
std::vector<std::string> chainOf(std::string_view lines) {
    std::vector<std::string> chain;
    while (!lines.empty()) {
        const std::size_t end = std::min(lines.find('\n'), lines.size());
        chain.emplace_back(lines.substr(0, end));
        lines.remove_prefix(std::min(end + 1, lines.size()));
    }
    return chain;
}

// Chromium: the table `downloads`, one row per download with its final (`target_path`) and
// in-progress (`current_path`) path, and `downloads_url_chains`, the addresses it was fetched from
// in order: the last is the download's own, the first the one the user followed.
bool readChromium(sqlite3* db, const Lookup& lookup, DownloadSources& sources) {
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
    // One row per address of a wanted download's chain, the chain in order: one lookup in the
    // chains' key per download, where a subquery per download would cost twice as much.
    const Statement statement = prepare(db, R"sql(
        SELECT d.id, d.target_path, d.current_path, d.start_time, d.referrer, d.tab_url, c.url
        FROM downloads d LEFT JOIN downloads_url_chains c ON c.id = d.id
        WHERE tarnwick_wanted(d.target_path, d.current_path)
        ORDER BY d.id, c.chain_index)sql");
    if (!statement) return false;
    sqlite3_stmt* const row = statement.get();
    std::vector<std::string> addresses;
    // The download whose chain is being read, added once its last row has been seen.
    std::int64_t current = 0;
    bool pending = false;
    std::string path, first, last, referrer, tabUrl;
    std::int64_t started = 0;
    const auto flush = [&] {
        if (!pending) return;
        addresses.clear();
        // The chain's last address is the download's own, its first the one the user followed.
        addAddress(addresses, last);
        addAddress(addresses, first);
        addAddress(addresses, referrer);
        addAddress(addresses, tabUrl);
        sources.add(std::move(path), started - chromiumEpochOffsetMicros, addresses);
        pending = false;
    };
    int step;
    while ((step = sqlite3_step(row)) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(row, 0);
        if (!pending || id != current) {
            flush();
            const std::string_view target = columnText(row, 1);
            path = lookup.accepts(target) ? target : columnText(row, 2);
            started = sqlite3_column_int64(row, 3);
            referrer = columnText(row, 4);
            tabUrl = columnText(row, 5);
            first.clear();
            last.clear();
            current = id;
            pending = true;
            if (sqlite3_column_type(row, 6) != SQLITE_NULL) first = columnText(row, 6);
        }
        if (sqlite3_column_type(row, 6) != SQLITE_NULL) last = columnText(row, 6);
    }
    flush();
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

// The path of a file URL, or nothing when it is not one of a local file.
std::optional<std::string> filePathOf(std::string_view url) {
    std::string path;
    if (firefoxFilePath(url, path)) return path;
    if (auto file = FileUrl::parse(url)) return std::move(file->path);
    return std::nullopt;
}

// The Firefox family: a download is the annotation "downloads/destinationFileURI" (in `moz_annos`,
// named in `moz_anno_attributes`) on the `moz_places` row of its address; the annotation's content
// is the file's URL. The page it came from is the source of the download's visit (`from_visit` of
// the `moz_historyvisits` row of type 7, a download).
bool readFirefox(sqlite3* db, const Lookup& lookup, DownloadSources& sources) {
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
    const Statement statement = prepare(db, R"sql(
        SELECT a.content, a.dateAdded, p.url,
               (SELECT r.url FROM moz_historyvisits v
                  JOIN moz_historyvisits f ON f.id = v.from_visit
                  JOIN moz_places r ON r.id = f.place_id
                WHERE v.place_id = a.place_id AND v.visit_type = 7
                ORDER BY v.visit_date DESC LIMIT 1)
        FROM moz_annos a JOIN moz_places p ON p.id = a.place_id
        WHERE a.anno_attribute_id =
                (SELECT id FROM moz_anno_attributes WHERE name = 'downloads/destinationFileURI')
          AND a.content >= ?1 AND a.content < ?2 AND tarnwick_wanted_url(a.content))sql");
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
    std::vector<std::string> addresses;
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        std::optional<std::string> path = filePathOf(columnText(statement.get(), 0));
        if (!path) continue;
        addresses.clear();
        addAddress(addresses, columnText(statement.get(), 2));
        addAddress(addresses, columnText(statement.get(), 3));
        sources.add(std::move(*path), sqlite3_column_int64(statement.get(), 1), addresses);
    }
    return step == SQLITE_DONE;
}

// Reads one history's records into `sources`; false when the database could not be read through.
bool readHistory(sqlite3* db, BrowserFamily family, const Lookup& lookup, DownloadSources& sources) {
    sqlite3_progress_handler(db, 10000, &interruptWhenStopped, const_cast<Lookup*>(&lookup));
    return family == BrowserFamily::chromium ? readChromium(db, lookup, sources)
                                             : readFirefox(db, lookup, sources);
}

// Reads the database where it lies, without locks: only the pages the queries need are read.
// Nothing when the owner wrote to it meanwhile (what was read may be torn) or it cannot be read so.
std::optional<DownloadSources> readInPlace(const HistoryFile& history, const Lookup& lookup) {
    const DatabaseState before = databaseState(history.path);
    if (!before.database.exists) return std::nullopt;
    DownloadSources found;
    {
        const Database db = openInPlace(history.path);
        if (!db || !readHistory(db.get(), history.family, lookup, found)) return std::nullopt;
    }
    if (!(databaseState(history.path) == before)) return std::nullopt;
    return found;
}

// Reads a private copy of the database and its logs, the way for a database that keeps changing.
std::optional<DownloadSources> readCopy(const HistoryFile& history, const Lookup& lookup,
                                        const std::string& folder) {
    const std::optional<std::string> copy = copyDatabase(history.path, folder, "history", maxHistoryBytes);
    if (!copy) return std::nullopt;
    DownloadSources found;
    bool read = false;
    {
        const Database db = openCopy(*copy);
        read = db && readHistory(db.get(), history.family, lookup, found);
    }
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

void DownloadSources::add(std::string path, std::int64_t unixMicros,
                          const std::vector<std::string>& addresses) {
    byPath_[std::move(path)].push_back(DownloadRecord{unixMicros, addresses});
}

void DownloadSources::absorb(DownloadSources&& other) {
    if (byPath_.empty()) {
        byPath_ = std::move(other.byPath_);
        other.byPath_.clear();
        return;
    }
    for (auto& [path, records] : other.byPath_) {
        auto& mine = byPath_[path];
        std::move(records.begin(), records.end(), std::back_inserter(mine));
    }
    other.byPath_.clear();
}

std::vector<std::string> DownloadSources::sourcesFor(const std::string& path, Instant arrived) const {
    const auto found = byPath_.find(path);
    if (found == byPath_.end()) return {};
    const auto arrivedMicros = static_cast<std::int64_t>(arrived.unixSeconds() * 1e6);
    const DownloadRecord* best = nullptr;
    for (const DownloadRecord& record : found->second) {
        if (record.unixMicros > arrivedMicros + arrivalSlackMicros) continue;
        if (!best || record.unixMicros > best->unixMicros) best = &record;
    }
    return best ? cleanOrigins(best->addresses) : std::vector<std::string>{};
}

DownloadSources readDownloadSources(const std::vector<HistoryFile>& histories, const FileUrl& folder,
                                    const FileNames& wanted, std::stop_token stop) {
    DownloadSources sources;
    const Lookup lookup{folder.path.back() == '/' ? folder.path : folder.path + "/", &wanted, stop};
    // Made when a first history needs copying; empty when none could be made.
    std::optional<std::optional<PrivateFolder>> copies;
    for (const HistoryFile& history : histories) {
        if (stop.stop_requested()) break;
        std::optional<DownloadSources> found = readInPlace(history, lookup);
        // A browser that wrote meanwhile: its files are copied and the copies read instead.
        if (!found && !stop.stop_requested()) {
            if (!copies) copies.emplace(PrivateFolder::make());
            if (*copies) found = readCopy(history, lookup, (*copies)->path());
        }
        if (found) sources.absorb(std::move(*found));
    }
    return sources;
}

}  // namespace tarnwick
