#include "scanner/download_sources.h"
#include "scanner/history_locations.h"
#include "scanner/read_origins.h"
#include "scanner/scan_folder.h"
#include "support/browser_histories.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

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
        if (entry.url.fileName() == name) return entry.origins;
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
    // Chromium family: numbered profiles, not the guest's; Brave; a Flatpak Chrome; and a folder
    // linked to another, read once.
    touch(config + "/chromium/Default/History");
    touch(config + "/chromium/Profile 2/History");
    touch(config + "/chromium/Guest Profile/History");
    touch(config + "/BraveSoftware/Brave-Browser/Default/History");
    touch(home / ".var/app/com.google.Chrome/config/google-chrome/Profile 1/History");
    ASSERT_EQ(::symlink((config + "/chromium").c_str(), (config + "/vivaldi").c_str()), 0);

    using F = BrowserFamily;
    const std::vector<HistoryFile> expected{
        {F::firefox, config + "/mozilla/firefox/x.default/places.sqlite"},
        {F::firefox, home.path() + "/work-profile/places.sqlite"},
        {F::firefox, classic + "/ab.default-release/places.sqlite"},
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
