// SPDX-License-Identifier: GPL-3.0-or-later
// Download histories made the way the browsers make them (their own table definitions, taken from
// profiles that Chromium 156 and Firefox ESR 153 created), for tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace tarnwick::test {

// Microseconds since 1970 for a moment given in seconds since 1970.
std::int64_t unixMicros(double unixSeconds);

// How the database is kept while the object lives.
enum class Journal {
    rollback,       // Chromium's default: a rollback journal, the connection held exclusively
    writeAheadLog,  // Firefox's: a write-ahead log that is never checkpointed while the object lives
};

// How a download ended, as the browser notes it.
enum class Outcome { finished, cancelled, interrupted, inProgress };

// A Chromium-family profile's "History" with the tables that record downloads.
class ChromiumHistory {
public:
    ChromiumHistory(const std::string& path, Journal journal = Journal::rollback);
    ~ChromiumHistory();
    ChromiumHistory(const ChromiumHistory&) = delete;
    ChromiumHistory& operator=(const ChromiumHistory&) = delete;

    // One download; `chain` holds the addresses it was fetched from, the final one last.
    void addDownload(const std::string& targetPath, std::int64_t startUnixMicros,
                     const std::vector<std::string>& chain, const std::string& referrer = {},
                     const std::string& tabUrl = {}, const std::string& currentPath = {},
                     Outcome outcome = Outcome::finished);
    // Many at once, in one transaction (for benchmarks).
    void begin();
    void commit();
    // Holds the database's lock as a running browser does: nobody else can even read the file itself.
    void lock();
    sqlite3* db() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::int64_t nextId_ = 1;
};

// A Firefox-family profile's "places.sqlite" with the tables that record downloads.
class FirefoxPlaces {
public:
    FirefoxPlaces(const std::string& path, Journal journal = Journal::writeAheadLog);
    ~FirefoxPlaces();
    FirefoxPlaces(const FirefoxPlaces&) = delete;
    FirefoxPlaces& operator=(const FirefoxPlaces&) = delete;

    // One download of `address` into the file at `fileUrl`, noted at `whenUnixMicros`, followed from
    // the page `fromPage` (none when empty); how it ended is noted beside it, as Firefox does once a
    // download stops (nothing while it runs).
    void addDownload(const std::string& fileUrl, std::int64_t whenUnixMicros, const std::string& address,
                     const std::string& fromPage = {}, Outcome outcome = Outcome::finished);
    void begin();
    void commit();
    sqlite3* db() const { return db_; }

private:
    std::int64_t placeFor(const std::string& url);
    std::int64_t visit(std::int64_t place, std::int64_t fromVisit, std::int64_t when, int type);

    sqlite3* db_ = nullptr;
    std::int64_t attribute_ = 0;
    std::int64_t metaData_ = 0;
};

// profiles.ini as Firefox writes it, naming the given profile folders (relative to its own folder).
std::string firefoxProfilesIni(const std::vector<std::string>& relativeProfiles);

}  // namespace tarnwick::test
