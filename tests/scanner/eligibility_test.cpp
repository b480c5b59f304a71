// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/eligibility.h"
#include "scanner/read_entry.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace tarnwick {
namespace {

using test::TempDir;
using test::writeFile;

FileUrl named(std::string_view name) {
    return FileUrl::fromPath("/downloads").appending(name);
}

struct KindCase {
    const char* name;
    Kind kind;
};

const KindCase kindCases[] = {
    {"Report.PDF", Kind::documents},  // lower-cased before every comparison
    {"setup.DMG", Kind::installers},   {"installer.pkg", Kind::installers},
    // Linux packages; Flatpak references are declared as plain text, and still installers.
    {"tool_1.0_amd64.deb", Kind::installers}, {"tool-1.0.x86_64.RPM", Kind::installers},
    {"Tool-x86_64.AppImage", Kind::installers}, {"tool.flatpak", Kind::installers},
    {"org.tool.App.flatpakref", Kind::installers}, {"flathub.flatpakrepo", Kind::installers},
    {"tool_1.snap", Kind::installers},
    {"netcfg.udeb", Kind::installers},  // by its type in the MIME database alone
    {"debian-12.8.0-amd64-netinst.iso", Kind::installers}, {"raspios-lite.IMG", Kind::installers},
    {"letter.odt", Kind::documents},   {"budget.ods", Kind::documents},
    {"talk.ODP", Kind::documents},     {"plan.odg", Kind::documents},
    {"backup.tar.gz", Kind::archives}, {"notes.7z", Kind::archives},
    {"bundle.tgz", Kind::other},  // registered, but neither image, movie, audio nor text
    {"movie.mp4", Kind::media},        {"song.m4a", Kind::media},
    {"clip.MOV", Kind::media},         {"photo.heic", Kind::images},
    {"logo.svg", Kind::images},  // an image that is also text: image wins
    {"readme.md", Kind::documents},    {"data.csv", Kind::documents},
    {"page.html", Kind::documents},    {"config.json", Kind::documents},  // inherits text/plain
    {"run.sh", Kind::documents},       {"slides.key", Kind::documents},
    {"sheet.xlsx", Kind::documents},   {"letter.docx", Kind::documents},
    {"README", Kind::other},           {"thing.zzqqx", Kind::other},
    {"trailing.", Kind::other},        {"caf\xe9.\xff\xfe", Kind::other},  // bytes that are not UTF-8
};

TEST(ClassifyKind, ExtensionDecidesTheKind) {
    for (const auto& [name, kind] : kindCases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(classifyKind(named(name)), kind);
        // The second answer comes from the memo and must agree with the first.
        EXPECT_EQ(classifyKind(named(name)), kind);
    }
}

TEST(ClassifyKind, GivesTheSameAnswersFromManyThreadsAtOnce) {
    std::vector<std::vector<Kind>> answers(8);
    {
        std::vector<std::jthread> threads;
        for (auto& answer : answers) {
            threads.emplace_back([&answer] {
                for (int round = 0; round < 50; ++round) {
                    for (const auto& c : kindCases) {
                        // Unique extensions make every thread both read and fill the memo.
                        const std::string fresh =
                            "f." + std::to_string(round) + "x" + std::to_string(&c - kindCases);
                        classifyKind(named(fresh));
                        answer.push_back(classifyKind(named(c.name)));
                    }
                }
            });
        }
    }
    for (const auto& answer : answers) {
        ASSERT_EQ(answer.size(), 50 * std::size(kindCases));
        for (std::size_t i = 0; i < answer.size(); ++i)
            EXPECT_EQ(answer[i], kindCases[i % std::size(kindCases)].kind);
    }
}

TEST(IsPartialDownload, RecognisesDownloadsInProgressInAnyCase) {
    for (const char* name : {"video.mp4.crdownload", "file.part", "x.download", "y.tmp", "z.icloud",
                             "FILE.PART", "Movie.CrDownload"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isPartialDownload(named(name)));
    }
    for (const char* name : {"part", "download", "file.partial", "y.tmp.pdf", "report.pdf", "tmp"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isPartialDownload(named(name)));
    }
}

void makeFifo(const std::string& path) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
}

void makeSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
    ::close(fd);
}

// A folder holding one item of every sort the scanner meets.
struct MixedFolder {
    TempDir dir;
    MixedFolder() {
        writeFile(dir / "report.pdf", "pdf");
        writeFile(dir / "hard.zip", "zip");
        EXPECT_EQ(::link((dir / "hard.zip").c_str(), (dir / "hard-link.zip").c_str()), 0);
        EXPECT_EQ(::symlink((dir / "report.pdf").c_str(), (dir / "link.pdf").c_str()), 0);
        EXPECT_EQ(::symlink("/nonexistent", (dir / "dangling.pdf").c_str()), 0);
        makeFifo(dir / "pipe.pdf");
        makeSocket(dir / "socket.pdf");
        test::makeDir(dir / "Sub folder");
        test::makeDir(dir / "Tool.app");
        writeFile(dir / "video.mp4.crdownload", "partial");
        writeFile(dir / "FILE.PART", "partial");
        writeFile(dir / "caf\xe9\n.txt", "invalid UTF-8 and a newline");
        writeFile(dir / ".hidden.pdf", "hidden");
        test::makeDir(dir / ".hidden folder");
        writeFile(dir / ".hidden folder/inside.pdf", "not top level");
    }
};

std::set<std::string> fileNames(const std::vector<FileUrl>& urls) {
    std::set<std::string> names;
    for (const auto& url : urls) names.insert(url.fileName());
    return names;
}

TEST(ListFolder, ListsEveryVisibleChildAndNoHiddenOne) {
    MixedFolder folder;
    const auto listed = listFolder(FileUrl::fromPath(folder.dir.path()));
    const std::set<std::string> expected{
        "report.pdf", "hard.zip",     "hard-link.zip", "link.pdf", "dangling.pdf",
        "pipe.pdf",   "socket.pdf",   "Sub folder",    "Tool.app", "video.mp4.crdownload",
        "FILE.PART",  "caf\xe9\n.txt"};
    EXPECT_EQ(listed.size(), expected.size());  // each once, nothing from inside sub-folders
    EXPECT_EQ(fileNames(listed), expected);
    for (const auto& url : listed) EXPECT_EQ(url.path, folder.dir.path() + "/" + url.fileName());
}

TEST(ListFolder, FailureCarriesThePlatformError) {
    TempDir dir;
    writeFile(dir / "file", "");
    const std::pair<std::string, int> cases[] = {{dir / "missing", ENOENT}, {dir / "file", ENOTDIR}};
    for (const auto& [path, error] : cases) {
        SCOPED_TRACE(path);
        try {
            listFolder(FileUrl::fromPath(path));
            ADD_FAILURE() << "listed";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), error);
            EXPECT_STREQ(e.what(), std::strerror(error));
        }
    }
}

TEST(Eligibility, OnlyRegularFilesThatAreNotPartialDownloadsBecomeEntries) {
    MixedFolder folder;
    std::set<std::string> eligible;
    for (const auto& url : listFolder(FileUrl::fromPath(folder.dir.path()))) {
        if (readEntry(url)) eligible.insert(url.fileName());
    }
    // Links, pipes, sockets, folders, bundles and downloads in progress are skipped; pipes and sockets
    // without being opened (opening the pipe would block this test). A hard link is a regular file.
    EXPECT_EQ(eligible, (std::set<std::string>{"report.pdf", "hard.zip", "hard-link.zip", "caf\xe9\n.txt"}));
}

TEST(Eligibility, VanishedItemIsNotAnEntry) {
    TempDir dir;
    EXPECT_FALSE(readEntry(FileUrl::fromPath(dir / "gone.pdf")));
}

}  // namespace
}  // namespace tarnwick
