// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/browser_histories.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tarnwick::test {

namespace {

// Chromium 156, History (the download tables).
constexpr const char* chromiumSchema = R"sql(
CREATE TABLE downloads (id INTEGER PRIMARY KEY,guid VARCHAR NOT NULL,current_path LONGVARCHAR NOT NULL,target_path LONGVARCHAR NOT NULL,start_time INTEGER NOT NULL,received_bytes INTEGER NOT NULL,total_bytes INTEGER NOT NULL,state INTEGER NOT NULL,danger_type INTEGER NOT NULL,interrupt_reason INTEGER NOT NULL,hash BLOB NOT NULL,end_time INTEGER NOT NULL,opened INTEGER NOT NULL,last_access_time INTEGER NOT NULL,transient INTEGER NOT NULL,referrer VARCHAR NOT NULL,site_url VARCHAR NOT NULL,embedder_download_data VARCHAR NOT NULL,tab_url VARCHAR NOT NULL,tab_referrer_url VARCHAR NOT NULL,http_method VARCHAR NOT NULL,by_ext_id VARCHAR NOT NULL,by_ext_name VARCHAR NOT NULL,by_web_app_id VARCHAR NOT NULL,etag VARCHAR NOT NULL,last_modified VARCHAR NOT NULL,mime_type VARCHAR(255) NOT NULL,original_mime_type VARCHAR(255) NOT NULL);
CREATE TABLE downloads_url_chains (id INTEGER NOT NULL,chain_index INTEGER NOT NULL,url LONGVARCHAR NOT NULL, PRIMARY KEY (id, chain_index) );
)sql";

// Firefox ESR 153, places.sqlite (the tables a download touches).
constexpr const char* firefoxSchema = R"sql(
CREATE TABLE moz_places (   id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER , guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, url_hash INTEGER DEFAULT 0 NOT NULL , description TEXT, preview_image_url TEXT, site_name TEXT, origin_id INTEGER REFERENCES moz_origins(id), recalc_frecency INTEGER NOT NULL DEFAULT 0, alt_frecency INTEGER, recalc_alt_frecency INTEGER NOT NULL DEFAULT 0);
CREATE INDEX moz_places_url_hashindex ON moz_places (url_hash);
CREATE UNIQUE INDEX moz_places_guid_uniqueindex ON moz_places (guid);
CREATE TABLE moz_historyvisits (  id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER, visit_date INTEGER, visit_type INTEGER, session INTEGER, source INTEGER DEFAULT 0 NOT NULL, triggeringPlaceId INTEGER);
CREATE INDEX moz_historyvisits_placedateindex ON moz_historyvisits (place_id, visit_date);
CREATE INDEX moz_historyvisits_fromindex ON moz_historyvisits (from_visit);
CREATE INDEX moz_historyvisits_dateindex ON moz_historyvisits (visit_date);
CREATE TABLE moz_anno_attributes (  id INTEGER PRIMARY KEY, name VARCHAR(32) UNIQUE NOT NULL);
CREATE TABLE moz_annos (  id INTEGER PRIMARY KEY, place_id INTEGER NOT NULL, anno_attribute_id INTEGER, content LONGVARCHAR, flags INTEGER DEFAULT 0, expiration INTEGER DEFAULT 0, type INTEGER DEFAULT 0, dateAdded INTEGER DEFAULT 0, lastModified INTEGER DEFAULT 0);
CREATE UNIQUE INDEX moz_annos_placeattributeindex ON moz_annos (place_id, anno_attribute_id);
INSERT INTO moz_anno_attributes (name) VALUES ('downloads/destinationFileURI'), ('downloads/metaData');
)sql";

// Added to Unix-epoch microseconds to give the times Chromium's downloads table stores, so the
// stored start is startUnixMicros plus this value and the stored end is that start plus 30000.
constexpr std::int64_t chromiumEpochOffsetMicros = 11'644'473'600'000'000;
// Visit types written to moz_historyvisits: downloadVisit marks the visit to the downloaded
// address, linkVisit the visit to the page it was followed from.
constexpr int downloadVisit = 7;
constexpr int linkVisit = 1;

// Every SQLite error in these fixtures ends the process after printing what failed (the SQL text
// or the path) with SQLite's message, or "no database" when there is no connection.
[[noreturn]] void fail(sqlite3* db, const char* what) {
    std::fprintf(stderr, "browser history fixture: %s: %s\n", what, db ? sqlite3_errmsg(db) : "no database");
    std::abort();
}

// Runs statements that return no rows; a failure aborts through fail, so callers never check a
// result.
void run(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, sql);
}

// Opens or creates the file, sets the journal, then creates the tables, so a file that already
// holds these tables fails at CREATE TABLE and aborts. For Journal::rollback nothing is set and
// SQLite's default journal applies.
sqlite3* create(const std::string& path, Journal journal, const char* schema) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        fail(db, path.c_str());
    if (journal == Journal::writeAheadLog) {
        run(db, "PRAGMA journal_mode = WAL");
        // Rows stay in the log for as long as the connection lives.
        run(db, "PRAGMA wal_autocheckpoint = 0");
    }
    // The schema holds several statements; sqlite3_exec runs them all in order.
    run(db, schema);
    return db;
}

// Binds the values in order and steps once.
class Insert {
public:
    // A statement that does not prepare aborts with its SQL as the message.
    Insert(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) fail(db, sql);
    }
    // The Insert is a temporary in every use, so it is finalized at the end of the full
    // expression, after step has run.
    ~Insert() { sqlite3_finalize(statement_); }
    // Each bind takes the next parameter index, 1 for the first call because index_ starts at 0
    // and is incremented first, so calls must follow the order of the ? marks in the SQL.
    // SQLITE_TRANSIENT has SQLite copy the text, so the string may die before step.
    Insert& text(const std::string& value) {
        sqlite3_bind_text(statement_, ++index_, value.c_str(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Insert& number(std::int64_t value) {
        sqlite3_bind_int64(statement_, ++index_, value);
        return *this;
    }
    // An insert finishes with SQLITE_DONE and anything else aborts; the result is the rowid of the
    // newest insert on this connection, which callers take as the new row's id.
    std::int64_t step() {
        if (sqlite3_step(statement_) != SQLITE_DONE) fail(db_, "insert");
        return sqlite3_last_insert_rowid(db_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int index_ = 0;
};

}  // namespace

// Truncates toward zero: 1.5 seconds gives 1500000, and anything below a microsecond is lost.
std::int64_t unixMicros(double unixSeconds) {
    return static_cast<std::int64_t>(unixSeconds * 1e6);
}

ChromiumHistory::ChromiumHistory(const std::string& path, Journal journal)
    : db_(create(path, journal, chromiumSchema)) {}

ChromiumHistory::~ChromiumHistory() {
    sqlite3_close(db_);
}

void ChromiumHistory::addDownload(const std::string& targetPath, std::int64_t startUnixMicros,
                                  const std::vector<std::string>& chain, const std::string& referrer,
                                  const std::string& tabUrl, const std::string& currentPath,
                                  Outcome outcome) {
    // Ids are handed out here, from 1 upward per object, so the chain rows below can carry the
    // same id as the download row.
    const std::int64_t id = nextId_++;
    // Chromium's DownloadState as stored: in progress 0, complete 1, cancelled 2, interrupted 4.
    const int state = outcome == Outcome::finished      ? 1
                      : outcome == Outcome::cancelled   ? 2
                      : outcome == Outcome::interrupted ? 4
                                                        : 0;
    // Both received and total bytes are written as 9, and the end time is 30000 microseconds after
    // the start.
    const std::int64_t start = startUnixMicros + chromiumEpochOffsetMicros;
    // Values bind in column order. The guid ends in 100000000000 + id, so each id gets its own
    // guid, and current_path falls back to the target path when none is given.
    Insert(db_,
           R"sql(INSERT INTO downloads VALUES (?, ?, ?, ?, ?, 9, 9, ?, 0, 0, X'', ?, 0, 0, 0, ?, ?, '', ?, '',
                      'GET', '', '', '', '', '', 'application/octet-stream', 'application/octet-stream'))sql")
        .number(id)
        .text("0bd2bd5c-8f1c-4a4e-9e6e-" + std::to_string(100000000000 + id))
        .text(currentPath.empty() ? targetPath : currentPath)
        .text(targetPath)
        .number(start)
        .number(state)
        .number(start + 30000)
        .text(referrer)
        .text(std::string())
        .text(tabUrl)
        .step();
    // One row per address, chain_index 0 first, all under this download's id; an empty chain
    // writes no rows.
    for (std::size_t i = 0; i < chain.size(); ++i)
        Insert(db_, "INSERT INTO downloads_url_chains VALUES (?, ?, ?)")
            .number(id)
            .number(static_cast<std::int64_t>(i))
            .text(chain[i])
            .step();
}

// begin and commit must be called in pairs; every addDownload between them joins the one
// transaction.
void ChromiumHistory::begin() {
    run(db_, "BEGIN");
}

void ChromiumHistory::commit() {
    run(db_, "COMMIT");
}

void ChromiumHistory::lock() {
    // Chromium keeps its history connection in exclusive locking mode: after the first write the lock
    // is never given back.
    run(db_, "PRAGMA locking_mode = EXCLUSIVE");
    // In exclusive locking mode the lock taken by BEGIN EXCLUSIVE stays held after COMMIT,
    // although the transaction writes nothing.
    run(db_, "BEGIN EXCLUSIVE");
    run(db_, "COMMIT");
}

FirefoxPlaces::FirefoxPlaces(const std::string& path, Journal journal)
    : db_(create(path, journal, firefoxSchema)) {
    // Reads back the ids SQLite gave the two attribute rows the schema inserted, so the
    // annotations can refer to them; a name that is not found leaves its field at 0.
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, "SELECT id, name FROM moz_anno_attributes", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        if (name == "downloads/destinationFileURI") attribute_ = sqlite3_column_int64(statement, 0);
        if (name == "downloads/metaData") metaData_ = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
}

FirefoxPlaces::~FirefoxPlaces() {
    sqlite3_close(db_);
}

std::int64_t FirefoxPlaces::placeFor(const std::string& url) {
    // Firefox finds a place by the hash of its address (its own hash function; any will do here).
    const auto hash = static_cast<std::int64_t>(std::hash<std::string>{}(url) >> 16);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, "SELECT id FROM moz_places WHERE url_hash = ? AND url = ?", -1, &statement,
                       nullptr);
    sqlite3_bind_int64(statement, 1, hash);
    sqlite3_bind_text(statement, 2, url.c_str(), -1, SQLITE_TRANSIENT);
    // A place is matched on both hash and address; 0 means none found, because the rowids of
    // moz_places start at 1 here.
    std::int64_t id = 0;
    if (sqlite3_step(statement) == SQLITE_ROW) id = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    if (id) return id;
    // A new place gets "g" plus its hash as guid and returns its new rowid.
    return Insert(db_, "INSERT INTO moz_places (url, guid, url_hash) VALUES (?, ?, ?)")
        .text(url)
        .text("g" + std::to_string(hash))
        .number(hash)
        .step();
}

// Returns the new visit's id, so it can be given as the fromVisit of a later visit.
std::int64_t FirefoxPlaces::visit(std::int64_t place, std::int64_t fromVisit, std::int64_t when, int type) {
    return Insert(db_,
                  "INSERT INTO moz_historyvisits (from_visit, place_id, visit_date, visit_type, session) "
                  "VALUES (?, ?, ?, ?, 0)")
        .number(fromVisit)
        .number(place)
        .number(when)
        .number(type)
        .step();
}

void FirefoxPlaces::addDownload(const std::string& fileUrl, std::int64_t whenUnixMicros,
                                const std::string& address, const std::string& fromPage, Outcome outcome) {
    std::int64_t pageVisit = 0;
    // The page visit is noted one second before the download; with no page, pageVisit stays 0 and
    // the download visit's from_visit is 0.
    if (!fromPage.empty()) pageVisit = visit(placeFor(fromPage), 0, whenUnixMicros - 1000000, linkVisit);
    const std::int64_t place = placeFor(address);
    // The download visit is noted 50000 microseconds before whenUnixMicros.
    visit(place, pageVisit, whenUnixMicros - 50000, downloadVisit);
    // One destination per address: a later download of the same address replaces it, as in Firefox.
    Insert(db_,
           "INSERT OR REPLACE INTO moz_annos (place_id, anno_attribute_id, content, flags, expiration, type, "
           "dateAdded, lastModified) VALUES (?, ?, ?, 0, 4, 3, ?, ?)")
        .number(place)
        .number(attribute_)
        .text(fileUrl)
        .number(whenUnixMicros)
        .number(whenUnixMicros)
        .step();
    // A running download gets only its destination annotation and no metaData row.
    if (outcome == Outcome::inProgress) return;
    // Firefox's states: finished 1, failed 2, cancelled 3.
    const int state = outcome == Outcome::finished ? 1 : outcome == Outcome::interrupted ? 2 : 3;
    // endTime is in milliseconds, two seconds after when: whenUnixMicros 1000000000 gives endTime
    // 1002000, while dateAdded and lastModified carry the same moment in microseconds, 1002000000.
    Insert(db_,
           "INSERT OR REPLACE INTO moz_annos (place_id, anno_attribute_id, content, flags, expiration, type, "
           "dateAdded, lastModified) VALUES (?, ?, ?, 0, 4, 3, ?, ?)")
        .number(place)
        .number(metaData_)
        .text("{\"state\":" + std::to_string(state) + ",\"deleted\":false,\"endTime\":" +
              std::to_string(whenUnixMicros / 1000 + 2000) + ",\"fileSize\":9}")
        .number(whenUnixMicros + 2000000)
        .number(whenUnixMicros + 2000000)
        .step();
}

void FirefoxPlaces::begin() {
    run(db_, "BEGIN");
}

void FirefoxPlaces::commit() {
    run(db_, "COMMIT");
}

// For {"a", "b"}: a [Profile0] section with Name=profile0, Path=a and Default=1, then [Profile1]
// with Path=b and no Default line, each followed by a blank line, then the [General] section; an
// empty list gives only [General].
std::string firefoxProfilesIni(const std::vector<std::string>& relativeProfiles) {
    std::string ini;
    for (std::size_t i = 0; i < relativeProfiles.size(); ++i) {
        ini += "[Profile" + std::to_string(i) + "]\nName=profile" + std::to_string(i) +
               "\nIsRelative=1\nPath=" + relativeProfiles[i] + "\n" + (i == 0 ? "Default=1\n" : "") + "\n";
    }
    ini += "[General]\nStartWithLastProfile=1\nVersion=2\n";
    return ini;
}

}  // namespace tarnwick::test
