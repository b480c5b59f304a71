#include "scanner/download_sources.h"

#include "scanner/history_snapshot.h"
#include "scanner/read_origins.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace tarnwick {

namespace {

// Allows for a browser noting the download shortly after it made the file, and for arrival times
// that fall back to whole seconds.
constexpr std::int64_t arrivalSlackMicros = 60'000'000;
// A history is copied whole for every scan; one beyond this size is not read at all.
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

// The private copy is opened for writing only so that SQLite can replay its log or roll back a
// half-done transaction into it; nothing of ours writes (query_only).
Database openCopy(const std::string& path) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    if (opened != SQLITE_OK) return nullptr;
    if (sqlite3_exec(db.get(), "PRAGMA query_only = ON", nullptr, nullptr, nullptr) != SQLITE_OK) return nullptr;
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
    const std::function<bool(std::string_view)>* wanted;
    std::stop_token stop;

    bool accepts(std::string_view path) const {
        if (path.size() <= folderPrefix.size() || path.substr(0, folderPrefix.size()) != folderPrefix) return false;
        if (path.find('/', folderPrefix.size()) != std::string_view::npos) return false;
        return (*wanted)(path);
    }
};

// A history's query is interrupted as soon as the scan is cancelled.
int interruptWhenStopped(void* lookup) {
    return static_cast<const Lookup*>(lookup)->stop.stop_requested() ? 1 : 0;
}

void addAddress(std::vector<std::string>& addresses, std::string_view address) {
    if (!address.empty()) addresses.emplace_back(address);
}

// Chromium: the table `downloads`, one row per download with its final (`target_path`) and
// in-progress (`current_path`) path, and `downloads_url_chains`, the addresses it was fetched from
// in order: the last is the download's own, the first the one the user followed.
void readChromium(sqlite3* db, const Lookup& lookup, DownloadSources& sources) {
    // The folder test runs inside SQLite, so only the folder's rows reach the chains' lookups.
    sqlite3_create_function_v2(
        db, "tarnwick_wanted", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<Lookup*>(&lookup),
        [](sqlite3_context* context, int, sqlite3_value** values) {
            const auto* self = static_cast<const Lookup*>(sqlite3_user_data(context));
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
            const std::string_view path(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(values[0])));
            sqlite3_result_int(context, self->accepts(path) ? 1 : 0);
        },
        nullptr, nullptr, nullptr);
    const Statement statement = prepare(db, R"sql(
        SELECT CASE WHEN tarnwick_wanted(d.target_path) THEN d.target_path ELSE d.current_path END,
               d.start_time,
               (SELECT c.url FROM downloads_url_chains c WHERE c.id = d.id ORDER BY c.chain_index DESC LIMIT 1),
               (SELECT c.url FROM downloads_url_chains c WHERE c.id = d.id ORDER BY c.chain_index ASC LIMIT 1),
               d.referrer, d.tab_url
        FROM downloads d
        WHERE ((d.target_path >= ?1 AND d.target_path < ?2) OR (d.current_path >= ?1 AND d.current_path < ?2))
          AND (tarnwick_wanted(d.target_path) OR tarnwick_wanted(d.current_path)))sql");
    if (!statement) return;
    bindText(statement.get(), 1, lookup.folderPrefix);
    bindText(statement.get(), 2, upperBound(lookup.folderPrefix));
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        DownloadRecord record;
        record.unixMicros = sqlite3_column_int64(statement.get(), 1) - chromiumEpochOffsetMicros;
        for (int column = 2; column <= 5; ++column) addAddress(record.addresses, columnText(statement.get(), column));
        sources.add(std::string(columnText(statement.get(), 0)), std::move(record));
    }
}

// The Firefox family: a download is the annotation "downloads/destinationFileURI" (in `moz_annos`,
// named in `moz_anno_attributes`) on the `moz_places` row of its address; the annotation's content
// is the file's URL. The page it came from is the source of the download's visit (`from_visit` of
// the `moz_historyvisits` row of type 7, a download).
void readFirefox(sqlite3* db, const Lookup& lookup, DownloadSources& sources) {
    sqlite3_create_function_v2(
        db, "tarnwick_wanted_url", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, const_cast<Lookup*>(&lookup),
        [](sqlite3_context* context, int, sqlite3_value** values) {
            const auto* self = static_cast<const Lookup*>(sqlite3_user_data(context));
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
            const std::string_view url(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(values[0])));
            const std::optional<FileUrl> file = FileUrl::parse(url);
            sqlite3_result_int(context, file && self->accepts(file->path) ? 1 : 0);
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
    if (!statement) return;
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
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        const std::optional<FileUrl> file = FileUrl::parse(columnText(statement.get(), 0));
        if (!file) continue;
        DownloadRecord record;
        record.unixMicros = sqlite3_column_int64(statement.get(), 1);
        addAddress(record.addresses, columnText(statement.get(), 2));
        addAddress(record.addresses, columnText(statement.get(), 3));
        sources.add(file->path, std::move(record));
    }
}

}  // namespace

void DownloadSources::add(std::string path, DownloadRecord record) {
    byPath_[std::move(path)].push_back(std::move(record));
}

std::vector<std::string> DownloadSources::sourcesFor(std::string_view path, Instant arrived) const {
    const auto found = byPath_.find(std::string(path));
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
                                    const std::function<bool(std::string_view)>& wanted, std::stop_token stop) {
    DownloadSources sources;
    if (histories.empty()) return sources;
    std::optional<PrivateFolder> copies = PrivateFolder::make();
    if (!copies) return sources;
    Lookup lookup{folder.path.back() == '/' ? folder.path : folder.path + "/", &wanted, stop};
    int number = 0;
    for (const HistoryFile& history : histories) {
        if (stop.stop_requested()) break;
        const std::optional<std::string> copy =
            copyDatabase(history.path, copies->path(), "history-" + std::to_string(number++), maxHistoryBytes);
        if (!copy) continue;
        {
            const Database db = openCopy(*copy);
            if (!db) continue;
            sqlite3_progress_handler(db.get(), 10000, &interruptWhenStopped, &lookup);
            if (history.family == BrowserFamily::chromium)
                readChromium(db.get(), lookup, sources);
            else
                readFirefox(db.get(), lookup, sources);
        }
        // Each copy goes as soon as it is read, so that at most one occupies the memory file system.
        for (const char* suffix : {"", "-wal", "-journal", "-shm"}) ::unlink((*copy + suffix).c_str());
    }
    return sources;
}

}  // namespace tarnwick
