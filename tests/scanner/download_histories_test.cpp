// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/download_sources.h"
#include "scanner/history_locations.h"
#include "scanner/history_snapshot.h"
#include "scanner/read_origins.h"
#include "scanner/scan_folder.h"
#include "support/browser_histories.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace tarnwick {
namespace {

using test::ChromiumHistory;
using test::FirefoxPlaces;
using test::Journal;
using test::makeDir;
using test::ScopedHome;
using test::TempDir;
using test::unixMicros;
using test::writeFile;

void makeDirs(const std::string& path) {
    std::filesystem::create_directories(path);
}

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::vector<std::string> originsOf(const ScanResult& result, const std::string& name) {
    for (const Entry& entry : result.entries)
        if (entry.url.fileName() == name) return entry.origins.toVector();
    ADD_FAILURE() << name << " was not scanned";
    return {};
}

ScanResult scan(const std::string& folder, ScanOptions options = {}) {
    return scanFolder(FileUrl::fromPath(folder), {}, nullptr, {}, options);
}

struct FileState {
    bool exists;
    timespec modified;
    timespec changed;
    bool operator==(const FileState& o) const {
        return exists == o.exists && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileState stateOf(const std::string& path) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    return {exists, st.st_mtim, st.st_ctim};
}

TEST(DownloadHistories, FindsTheProfilesOfBothFamiliesInTheirKnownPlaces) {
    TempDir home;
    const std::string config = home / ".config";
    auto touch = [](const std::string& path) {
        makeDirs(std::filesystem::path(path).parent_path());
        writeFile(path, "");
    };
    // Firefox: the classic place with a relative and an absolute profile, the XDG place, the Snap.
    const std::string classic = home / ".mozilla/firefox";
    makeDirs(classic);
    writeFile(classic + "/profiles.ini",
              "[Install4F96D1932A9F858E]\r\nDefault=ab.default-release\r\n\r\n"
              "[Profile1]\r\nName=work\r\nIsRelative=0\r\nPath=" +
                  home.path() +
                  "/work-profile\r\n\r\n"
                  "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=ab.default-release\r\nDefault=1\r\n\r\n"
                  "[Profile2]\r\nName=gone\r\nIsRelative=1\r\nPath=never.made\r\n");
    touch(classic + "/ab.default-release/places.sqlite");
    touch(home / "work-profile/places.sqlite");
    makeDirs(config + "/mozilla/firefox");
    writeFile(config + "/mozilla/firefox/profiles.ini", test::firefoxProfilesIni({"x.default"}));
    touch(config + "/mozilla/firefox/x.default/places.sqlite");
    makeDirs(home / "snap/firefox/common/.mozilla/firefox");
    writeFile(home / "snap/firefox/common/.mozilla/firefox/profiles.ini",
              test::firefoxProfilesIni({"s.default"}));
    touch(home / "snap/firefox/common/.mozilla/firefox/s.default/places.sqlite");
    // Chromium family: the default and the listed numbered profiles, not the guest's nor one that is
    // not listed; Brave; a Flatpak Chrome; and a folder linked to another, read once.
    makeDirs(config + "/chromium");
    writeFile(
        config + "/chromium/Local State",
        R"({"profile":{"info_cache":{"Default":{},"Profile 2":{},"Guest Profile":{}},"last_used":"Default"}})");
    touch(config + "/chromium/Default/History");
    touch(config + "/chromium/Profile 7/History");
    makeDirs(home / ".var/app/com.google.Chrome/config/google-chrome");
    writeFile(home / ".var/app/com.google.Chrome/config/google-chrome/Local State",
              R"({"profile":{"info_cache":{"Profile 1":{"name":"Work"}}}})");
    touch(config + "/chromium/Profile 2/History");
    touch(config + "/chromium/Guest Profile/History");
    touch(config + "/BraveSoftware/Brave-Browser/Default/History");
    touch(home / ".var/app/com.google.Chrome/config/google-chrome/Profile 1/History");
    ASSERT_EQ(::symlink((config + "/chromium").c_str(), (config + "/vivaldi").c_str()), 0);

    using F = BrowserFamily;
    const std::vector<HistoryFile> expected{
        {F::firefox, config + "/mozilla/firefox/x.default/places.sqlite"},
        {F::firefox, classic + "/ab.default-release/places.sqlite"},
        {F::firefox, home.path() + "/work-profile/places.sqlite"},
        {F::firefox, home / "snap/firefox/common/.mozilla/firefox/s.default/places.sqlite"},
        {F::chromium, config + "/chromium/Default/History"},
        {F::chromium, config + "/chromium/Profile 2/History"},
        {F::chromium, config + "/BraveSoftware/Brave-Browser/Default/History"},
        {F::chromium, home / ".var/app/com.google.Chrome/config/google-chrome/Profile 1/History"},
    };
    EXPECT_EQ(findDownloadHistories(home.path(), config), expected);
    EXPECT_TRUE(findDownloadHistories(home / "nobody", home / "nobody/.config").empty());
}

// A Chromium profile whose database the "running browser" holds locked throughout the scan.
TEST(DownloadHistories, ChromiumDownloadsGiveTheirAddressesWhenTheAttributesGiveNone) {
    TempDir home;
    const ScopedHome scopedHome(home.path());
    const std::string downloads = home / "Downloads";
    makeDirs(downloads + "/sub");
    const std::string profile = home / ".config/chromium/Default";
    makeDirs(profile);
    for (const char* name : {"tool.deb", "tagged.pdf", "again.zip", "nowhere.txt", "partly.iso"})
        writeFile(downloads + "/" + name, name);
    test::setXattr(downloads + "/tagged.pdf", originAttribute, "https://attr.example/tagged.pdf");

    const double now = nowSeconds();
    ChromiumHistory history(profile + "/History");
    history.addDownload(downloads + "/tool.deb", unixMicros(now - 5),
                        {"https://example.org/get/tool?id=3", "blob:https://example.org/x",
                         "https://user:secret@cdn.example/files/tool.deb?token=abc#frag"},
                        "https://example.org/downloads", "https://example.org/downloads?tab=1");
    history.addDownload(downloads + "/tagged.pdf", unixMicros(now - 5),
                        {"https://history.example/tagged.pdf"});
    // Several downloads to one path: the newest that is not newer than the file wins.
    history.addDownload(downloads + "/again.zip", unixMicros(now - 7200), {"https://old.example/again.zip"});
    history.addDownload(downloads + "/again.zip", unixMicros(now - 3600),
                        {"https://right.example/again.zip"});
    history.addDownload(downloads + "/again.zip", unixMicros(now + 3600),
                        {"https://later.example/again.zip"});
    // Same names elsewhere are other files.
    history.addDownload(downloads + "/sub/nowhere.txt", unixMicros(now - 5),
                        {"https://sub.example/nowhere.txt"});
    history.addDownload(home / "Elsewhere/nowhere.txt", unixMicros(now - 5),
                        {"https://else.example/nowhere.txt"});
    // Only the in-progress path is known for a download the browser has not finished naming.
    history.addDownload("", unixMicros(now - 5),
                        {"ftp://mirror.example/partly.iso", "https://mirror.example/partly.iso"}, "", "",
                        downloads + "/partly.iso");
    history.lock();
    const FileState before = stateOf(profile + "/History");

    const ScanResult result = scan(downloads);
    EXPECT_EQ(originsOf(result, "tool.deb"),
              (std::vector<std::string>{"https://cdn.example/files/tool.deb", "https://example.org/get/tool",
                                        "https://example.org/downloads"}));
    EXPECT_EQ(originsOf(result, "tagged.pdf"), std::vector<std::string>{"https://attr.example/tagged.pdf"});
    EXPECT_EQ(originsOf(result, "again.zip"), std::vector<std::string>{"https://right.example/again.zip"});
    EXPECT_TRUE(originsOf(result, "nowhere.txt").empty());
    EXPECT_EQ(originsOf(result, "partly.iso"), std::vector<std::string>{"https://mirror.example/partly.iso"});

    // The browser's files were only read: no log, journal or shared memory of ours beside them.
    EXPECT_TRUE(stateOf(profile + "/History") == before);
    for (const char* suffix : {"-wal", "-journal", "-shm"})
        EXPECT_FALSE(test::exists(profile + "/History" + suffix)) << suffix;

    ScanOptions off;
    off.readHistories = false;
    EXPECT_TRUE(originsOf(scan(downloads, off), "tool.deb").empty());
}

TEST(DownloadHistories, FirefoxDownloadsAreReadFromRowsThatAreOnlyInTheLog) {
    TempDir home;
    const ScopedHome scopedHome(home.path());
    const std::string downloads = home / "My Downloads";
    makeDirs(downloads);
    const std::string root = home / ".mozilla/firefox";
    makeDirs(root + "/ab.default-esr");
    writeFile(root + "/profiles.ini", test::firefoxProfilesIni({"ab.default-esr"}));
    writeFile(downloads + "/Report 2024.pdf", "report");
    writeFile(downloads + "/plain.txt", "plain");

    const double now = nowSeconds();
    auto places =
        std::make_unique<FirefoxPlaces>(root + "/ab.default-esr/places.sqlite", Journal::writeAheadLog);
    places->addDownload(FileUrl::fromPath(downloads + "/Report 2024.pdf").toString(), unixMicros(now + 0.05),
                        "https://files.example/report.pdf?session=1", "https://example.net/reports#latest");
    places->addDownload("file:///elsewhere/plain.txt", unixMicros(now - 5), "https://else.example/plain.txt");

    // The rows are in the write-ahead log only: the database file itself has none.
    const std::string immutable = "file:" + root + "/ab.default-esr/places.sqlite?immutable=1";
    sqlite3* direct = nullptr;
    ASSERT_EQ(sqlite3_open_v2(immutable.c_str(), &direct, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr),
              SQLITE_OK);
    EXPECT_NE(sqlite3_exec(direct, "SELECT * FROM moz_annos", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(direct);

    const std::vector<std::string> expected{"https://files.example/report.pdf",
                                            "https://example.net/reports"};
    const ScanResult result = scan(downloads);
    EXPECT_EQ(originsOf(result, "Report 2024.pdf"), expected);
    EXPECT_TRUE(originsOf(result, "plain.txt").empty());

    // Once the browser has closed, the log is folded into the database and gone.
    places.reset();
    ASSERT_FALSE(test::exists(root + "/ab.default-esr/places.sqlite-wal"));
    EXPECT_EQ(originsOf(scan(downloads), "Report 2024.pdf"), expected);
}

// A long history is read in parts side by side: records of one file in different parts still
// compete, and files early, in the middle and late in the history are all found.
TEST(DownloadHistories, ALongHistoryGivesTheSameSourcesAsAShortOne) {
    TempDir home;
    const std::string downloads = home / "Downloads";
    makeDirs(downloads);
    for (const char* name : {"first.bin", "middle.bin", "last.bin", "again.zip"})
        writeFile(downloads + "/" + name, name);
    const double now = nowSeconds();
    struct Download {
        std::string name;
        double ago;
    };
    std::vector<Download> downloadsInOrder{{"first.bin", 60}, {"again.zip", 3600}};
    for (int i = 0; i < 9000; ++i) {
        downloadsInOrder.push_back({"gone " + std::to_string(i) + ".bin", 9000.0 - i});
        if (i == 4500) downloadsInOrder.push_back({"middle.bin", 60});
        if (i == 3000) downloadsInOrder.push_back({"again.zip", 7200});
    }
    downloadsInOrder.push_back({"again.zip", -3600});  // newer than the file: never its download
    downloadsInOrder.push_back({"last.bin", 60});

    ChromiumHistory chromium(home / "History");
    FirefoxPlaces firefox(home / "places.sqlite");
    chromium.begin();
    firefox.begin();
    int n = 0;
    for (const Download& download : downloadsInOrder) {
        const std::string address = "https://example.org/" + std::to_string(++n) + "/" + download.name;
        chromium.addDownload(downloads + "/" + download.name, unixMicros(now - download.ago), {address});
        firefox.addDownload(FileUrl::fromPath(downloads + "/" + download.name).toString(),
                            unixMicros(now - download.ago), address);
    }
    chromium.commit();
    firefox.commit();

    for (const HistoryFile& history : {HistoryFile{BrowserFamily::chromium, home / "History"},
                                       HistoryFile{BrowserFamily::firefox, home / "places.sqlite"}}) {
        SCOPED_TRACE(history.path);
        ScanOptions options;
        options.histories = std::vector<HistoryFile>{history};
        const ScanResult result = scan(downloads, options);
        EXPECT_EQ(originsOf(result, "first.bin"),
                  std::vector<std::string>{"https://example.org/1/first.bin"});
        EXPECT_EQ(originsOf(result, "again.zip"),
                  std::vector<std::string>{"https://example.org/2/again.zip"});
        EXPECT_EQ(originsOf(result, "middle.bin"),
                  std::vector<std::string>{"https://example.org/4505/middle.bin"});
        EXPECT_EQ(originsOf(result, "last.bin"),
                  std::vector<std::string>{"https://example.org/" + std::to_string(n) + "/last.bin"});
    }
}

// What a record may say about a file: only a finished download is one, only its own address is where
// the file came from, and of two records of one moment the browser's later one holds.
TEST(DownloadHistories, OnlyAFinishedDownloadAndItsOwnAddressCount) {
    TempDir home;
    const std::string downloads = home / "Downloads";
    makeDirs(downloads);
    const double now = nowSeconds();
    const std::string longPath = "https://cdn.example/" + std::string(3u << 20, 'a');
    using test::Outcome;
    struct Record {
        std::vector<std::string> chain;  // the download's own address last
        std::string referrer, tabUrl;
        double ago = 5;
        Outcome outcome = Outcome::finished;
    };
    struct Case {
        const char* file;
        std::vector<Record> records;  // in the order the browser wrote them
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"statement.pdf",
         {{{"https://bank.example/statement.pdf"}, "", "", 600},
          {{"https://evil.example/statement.pdf"}, "", "", 5, Outcome::cancelled}},
         {"https://bank.example/statement.pdf"}},
        {"interrupted.pdf", {{{"https://evil.example/i.pdf"}, "", "", 5, Outcome::interrupted}}, {}},
        {"running.pdf", {{{"https://evil.example/r.pdf"}, "", "", 5, Outcome::inProgress}}, {}},
        // An ad's blob in a news page's frame: neither the page nor the tab is where it came from.
        {"ad.exe",
         {{{"blob:https://ads.example/9f2c"}, "https://news.example/", "https://news.example/a"}},
         {}},
        {"hop.zip",
         {{{"https://search.example/url?q=x", "data:application/zip;base64,UEsDBA=="}, "", ""}},
         {}},
        {"long.iso", {{{longPath}, "https://page.example/", ""}}, {}},
        // Cut where cleaning cuts anyway: the query goes, the rest is the address.
        {"signed.iso",
         {{{"https://cdn.example/signed.iso?sig=" + std::string(3u << 20, 's')},
           "https://page.example/",
           ""}},
         {"https://cdn.example/signed.iso", "https://page.example/"}},
        {"hops.bin",
         {{{"https://search.example/url?q=x", "https://mirror.example/r", "https://cdn.example/hops.bin"},
           "",
           ""}},
         {"https://cdn.example/hops.bin", "https://search.example/url"}},
        {"twice.txt",
         {{{"https://first.example/twice.txt"}, "", "", 30},
          {{"https://second.example/twice.txt"}, "", "", 30}},
         {"https://second.example/twice.txt"}},
    };
    {
        ChromiumHistory history(home / "History");
        for (const Case& c : cases) {
            writeFile(downloads + "/" + c.file, c.file);
            for (const Record& r : c.records)
                history.addDownload(downloads + "/" + c.file, unixMicros(now - r.ago), r.chain, r.referrer,
                                    r.tabUrl, {}, r.outcome);
        }
    }
    ScanOptions options;
    options.histories = std::vector<HistoryFile>{{BrowserFamily::chromium, home / "History"}};
    const ScanResult result = scan(downloads, options);
    for (const Case& c : cases) EXPECT_EQ(originsOf(result, c.file), c.expected) << c.file;
}

TEST(DownloadHistories, FirefoxCountsOnlyFinishedDownloadsAndTheLaterOfTwoAtOneMoment) {
    TempDir home;
    const std::string downloads = home / "Downloads";
    makeDirs(downloads);
    const double now = nowSeconds();
    using test::Outcome;
    const auto fileUrl = [&](const char* name) {
        return FileUrl::fromPath(downloads + "/" + name).toString();
    };
    {
        FirefoxPlaces places(home / "places.sqlite", Journal::rollback);
        places.addDownload(fileUrl("statement.pdf"), unixMicros(now - 600),
                           "https://bank.example/statement.pdf");
        places.addDownload(fileUrl("statement.pdf"), unixMicros(now - 5),
                           "https://evil.example/statement.pdf", "https://evil.example/", Outcome::cancelled);
        places.addDownload(fileUrl("failed.pdf"), unixMicros(now - 5), "https://evil.example/f.pdf", {},
                           Outcome::interrupted);
        places.addDownload(fileUrl("running.pdf"), unixMicros(now - 5), "https://evil.example/r.pdf", {},
                           Outcome::inProgress);
        places.addDownload(fileUrl("twice.txt"), unixMicros(now - 30), "https://first.example/twice.txt");
        places.addDownload(fileUrl("twice.txt"), unixMicros(now - 30), "https://second.example/twice.txt");
        places.addDownload(fileUrl("ad.exe"), unixMicros(now - 5), "blob:https://ads.example/9f2c",
                           "https://news.example/");
    }
    for (const char* name : {"statement.pdf", "failed.pdf", "running.pdf", "twice.txt", "ad.exe"})
        writeFile(downloads + "/" + name, name);
    ScanOptions options;
    options.histories = std::vector<HistoryFile>{{BrowserFamily::firefox, home / "places.sqlite"}};
    const ScanResult result = scan(downloads, options);
    EXPECT_EQ(originsOf(result, "statement.pdf"),
              std::vector<std::string>{"https://bank.example/statement.pdf"});
    EXPECT_TRUE(originsOf(result, "failed.pdf").empty());
    EXPECT_TRUE(originsOf(result, "running.pdf").empty());
    EXPECT_EQ(originsOf(result, "twice.txt"), std::vector<std::string>{"https://second.example/twice.txt"});
    EXPECT_TRUE(originsOf(result, "ad.exe").empty());
}

// Runs `work` on a thread of its own and waits a generous while for it; a FIFO opened for reading
// meanwhile is given a writer so that a reader blocked on it can end.
template <class Work>
bool endsByItself(Work work, const std::vector<std::string>& fifos = {}) {
    auto done = std::async(std::launch::async, std::move(work));
    if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready) return true;
    for (const std::string& fifo : fifos) ::close(::open(fifo.c_str(), O_RDWR | O_NONBLOCK));
    done.wait();
    return false;
}

// A database whose downloads are an endless view: even the first question about it never ends.
void writeEndlessHistory(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, R"sql(
        CREATE TABLE downloads_url_chains (id INTEGER NOT NULL,chain_index INTEGER NOT NULL,url LONGVARCHAR NOT NULL, PRIMARY KEY (id, chain_index) );
        CREATE VIEW downloads AS WITH RECURSIVE r(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM r)
          SELECT id, '/x' AS current_path, '/x' AS target_path, 0 AS start_time, 1 AS state,
                 '' AS referrer, '' AS tab_url FROM r;
        CREATE TABLE moz_anno_attributes (id INTEGER PRIMARY KEY, name VARCHAR(32) UNIQUE NOT NULL);
        CREATE VIEW moz_annos AS WITH RECURSIVE r(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM r)
          SELECT id, 1 AS place_id, 1 AS anno_attribute_id, 'file:///x' AS content, 0 AS dateAdded FROM r;
        )sql",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// Whatever a history holds, reading it ends: when its time is up, when it would give more rows or
// text than a scan may keep, and when the scan is cancelled. A history read before one that overruns
// keeps what it gave.
TEST(DownloadHistories, ReadingEndsWithinItsBudget) {
    TempDir home;
    const std::string downloads = home / "Downloads";
    makeDirs(downloads);
    const double now = nowSeconds();
    std::vector<std::string> names;
    {
        ChromiumHistory history(home / "History");
        for (int i = 0; i < 10; ++i) {
            names.push_back("file " + std::to_string(i) + ".bin");
            history.addDownload(downloads + "/" + names.back(), unixMicros(now - 60),
                                {"https://example.org/" + std::to_string(i)});
        }
    }
    writeEndlessHistory(home / "endless");
    const FileNames wanted(std::vector<std::string_view>(names.begin(), names.end()));
    const HistoryFile good{BrowserFamily::chromium, home / "History"};
    const FileUrl folder = FileUrl::fromPath(downloads);
    using namespace std::chrono_literals;
    struct Case {
        const char* what;
        std::vector<HistoryFile> histories;
        HistoryBudget budget;
        std::size_t records;
    };
    const std::vector<Case> cases{
        {"an endless Chromium view, then a good history",
         {{BrowserFamily::chromium, home / "endless"}, good},
         {200ms},
         0},
        {"an endless Firefox view", {{BrowserFamily::firefox, home / "endless"}}, {200ms}, 0},
        {"a good history, then an endless one",
         {good, {BrowserFamily::chromium, home / "endless"}},
         {200ms},
         10},
        {"more rows than allowed", {good}, {10s, 9}, 0},
        {"more text than allowed", {good}, {10s, 1000, 100}, 0},
        {"as many rows as allowed", {good}, {10s, 10}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t records = 0;
        EXPECT_TRUE(endsByItself(
            [&] { records = readDownloadSources(c.histories, folder, wanted, {}, c.budget).records(); }));
        EXPECT_EQ(records, c.records);
    }

    // No time limit to speak of: cancelling the scan ends it.
    std::stop_source cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(100ms);
        cancel.request_stop();
    });
    EXPECT_TRUE(endsByItself([&] {
        readDownloadSources({{BrowserFamily::chromium, home / "endless"}}, folder, wanted, cancel.get_token(),
                            {std::chrono::hours(1)});
    }));
    canceller.join();
}

// Only regular files are opened, without blocking; a browser's listed profiles are read, not every
// folder that looks like one.
TEST(DownloadHistories, FilesThatAreNotFilesAndFoldersThatAreNotProfilesAreLeftAlone) {
    TempDir home;
    const ScopedHome scopedHome(home.path());
    const std::string downloads = home / "Downloads";
    makeDirs(downloads);
    writeFile(downloads + "/tool.deb", "tool");
    const std::string firefox = home / ".mozilla/firefox";
    makeDirs(firefox);
    ASSERT_EQ(::mkfifo((firefox + "/profiles.ini").c_str(), 0600), 0);
    const std::string chromium = home / ".config/chromium";
    for (int i = 1; i <= 300; ++i) {
        makeDirs(chromium + "/Profile " + std::to_string(i));
        ::close(::creat((chromium + "/Profile " + std::to_string(i) + "/History").c_str(), 0600));
    }
    makeDirs(chromium + "/Default");
    makeDirs(chromium + "/Profile 4711");
    writeFile(chromium + "/Local State", R"({"profile":{"info_cache":{"Profile 4711":{}}}})");
    {
        ChromiumHistory history(chromium + "/Profile 4711/History");
        history.addDownload(downloads + "/tool.deb", unixMicros(nowSeconds() - 5),
                            {"https://example.org/tool.deb"});
    }
    // The default profile's history with a FIFO for its journal: a reader that opened it would wait.
    {
        ChromiumHistory history(chromium + "/Default/History");
        history.addDownload(downloads + "/other.deb", unixMicros(nowSeconds() - 5),
                            {"https://example.org/other"});
    }
    ASSERT_EQ(::mkfifo((chromium + "/Default/History-journal").c_str(), 0600), 0);

    std::vector<HistoryFile> found;
    EXPECT_TRUE(endsByItself([&] { found = findDownloadHistories(); }, {firefox + "/profiles.ini"}));
    EXPECT_EQ(found,
              (std::vector<HistoryFile>{{BrowserFamily::chromium, chromium + "/Default/History"},
                                        {BrowserFamily::chromium, chromium + "/Profile 4711/History"}}));
    ScanResult result;
    EXPECT_TRUE(endsByItself([&] { result = scan(downloads); },
                             {firefox + "/profiles.ini", chromium + "/Default/History-journal"}));
    EXPECT_EQ(originsOf(result, "tool.deb"), std::vector<std::string>{"https://example.org/tool.deb"});
}

// A private copy that a killed process left behind goes at the next start; a running process's stays.
TEST(DownloadHistories, StalePrivateCopiesAreRemoved) {
    TempDir runtime;
    ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = runtime / ("tarnwick-history-" + std::to_string(child) + "-Ab12Cd");
    const std::string older = runtime / "tarnwick-history-Xy34Zw";
    const std::string live = runtime / ("tarnwick-history-" + std::to_string(::getppid()) + "-Ef56Gh");
    const std::string other = runtime / "someone-else";
    for (const std::string& folder : {dead, older, live, other}) {
        makeDirs(folder);
        writeFile(folder + "/history", "copy");
    }
    removeStalePrivateFolders();
    EXPECT_FALSE(test::exists(dead));
    EXPECT_FALSE(test::exists(older));
    EXPECT_TRUE(test::exists(live + "/history"));
    EXPECT_TRUE(test::exists(other + "/history"));
    if (old)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(DownloadHistories, ADamagedOrForeignDatabaseGivesNothingAndNoError) {
    TempDir home;
    const std::string downloads = home / "Downloads";
    makeDirs(downloads);
    writeFile(downloads + "/a.deb", "a");
    writeFile(home / "garbage", std::string(8192, 'x'));
    writeFile(home / "empty", "");
    ScanOptions options;
    options.histories = std::vector<HistoryFile>{{BrowserFamily::chromium, home / "garbage"},
                                                 {BrowserFamily::firefox, home / "empty"},
                                                 {BrowserFamily::chromium, home / "missing"}};
    EXPECT_TRUE(originsOf(scan(downloads, options), "a.deb").empty());
}

}  // namespace
}  // namespace tarnwick
