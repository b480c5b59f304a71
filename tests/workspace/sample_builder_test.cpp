// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/sample_builder.h"

#include "scanner/read_origins.h"
#include "scanner/scan_folder.h"
#include "support/temp_dir.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace tarnwick {
namespace {

using test::TempDir;

// One expected text file. hoursBefore sets how far its modification time lies before the build,
// and hasSource says whether it carries a where-froms attribute.
struct Expected {
    std::string name;
    std::string content;
    int hoursBefore;
    bool hasSource;
};

// hoursBefore rises from 0 to 5, so newest first is this list's order. The two Project brief files
// share content and so share a digest.
const std::vector<Expected> texts = {
    {"Project brief.txt", "A short creative brief for the autumn launch.", 0, true},
    {"Project brief (1).txt", "A short creative brief for the autumn launch.", 1, true},
    {"Meeting notes.md", "# Field notes\nReview the cover options on Thursday.", 2, false},
    {"Typography checklist.txt", "Check contrast, hierarchy, spacing, and optical alignment.", 3, true},
    {"Inventory.csv", "Item,Quantity\nNotebook,12\nPencil,24", 4, true},
    {"Release notes.md", "# Release notes\nFirst edition.", 5, true},
};

// Skips . and .. and gives an empty set when the folder cannot be opened, so a missing folder
// compares as empty.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* item = ::readdir(dir))
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
            names.insert(item->d_name);
    ::closedir(dir);
    return names;
}

// lgetxattr reads the link itself rather than its target. A missing attribute, or a value larger
// than the buffer, gives nullopt.
std::optional<std::string> attribute(const std::string& path, const char* name) {
    char buffer[4096];
    const ssize_t size = ::lgetxattr(path.c_str(), name, buffer, sizeof buffer);
    if (size < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(size));
}

// Everything a rebuild could disturb: identity, content, and every time including the change time.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : namesIn(folder)) {
        struct stat s;
        ::lstat((folder + "/" + name).c_str(), &s);
        // The change time moves on any metadata write, such as an attribute or a mode change, and
        // the inode changes when a file is replaced. So a rebuild that rewrote or even touched a
        // file changes its string here.
        files[name] = std::to_string(s.st_ino) + " " + std::to_string(s.st_mtim.tv_sec) + "." +
                      std::to_string(s.st_mtim.tv_nsec) + " " + std::to_string(s.st_ctim.tv_sec) + "." +
                      std::to_string(s.st_ctim.tv_nsec) + " " + test::readFile(folder + "/" + name);
    }
    return files;
}

// Each test gets its own fresh TempDir.
class SampleBuilder : public ::testing::Test {
protected:
    TempDir root;
    // Neither the folder nor its parent exists yet: the builder makes both.
    std::string folder = root / "Tarnwick/Sample inbox";
    // Members are initialised in declaration order, so root exists before folder is derived from
    // it, and folder before url.
    FileUrl url = FileUrl::fromPath(folder);

    std::string in(const std::string& name) const { return folder + "/" + name; }
};

TEST_F(SampleBuilder, FirstRunMakesTheEightFiles) {
    buildSample(url);

    // The picture, every text and two empty marker files.
    std::set<std::string> expected = {"Palette study.png", ".media-ready", ".ready"};
    for (const Expected& text : texts) expected.insert(text.name);
    EXPECT_EQ(namesIn(folder), expected);
    EXPECT_EQ(test::readFile(in(".media-ready")), "");
    EXPECT_EQ(test::readFile(in(".ready")), "");

    // The time is taken after the build, and 120 seconds of slack absorbs the build time. For
    // example, hoursBefore 2 expects a modification time near now minus 7200.
    const std::time_t now = std::time(nullptr);
    for (const Expected& text : texts) {
        SCOPED_TRACE(text.name);
        EXPECT_EQ(test::readFile(in(text.name)), text.content);
        struct stat s;
        ASSERT_EQ(::lstat(in(text.name).c_str(), &s), 0);
        EXPECT_NEAR(static_cast<double>(s.st_mtime), static_cast<double>(now - text.hoursBefore * 3600), 120);
        const auto list = attribute(in(text.name), whereFromsAttribute);
        ASSERT_EQ(list.has_value(), text.hasSource);
        if (!list) continue;
        // One web address on a reserved example host, stored as a binary property list.
        EXPECT_EQ(list->substr(0, 8), "bplist00");
        const auto addresses = parseWhereFroms(*list);
        ASSERT_TRUE(addresses);
        ASSERT_EQ(addresses->size(), 1u);
        EXPECT_TRUE(addresses->front().starts_with("https://"));
        EXPECT_TRUE(addresses->front().ends_with(".example/files"));
    }
}

TEST_F(SampleBuilder, SecondRunChangesNothing) {
    buildSample(url);
    const auto before = snapshot(folder);
    // A second build must leave identities, times and content exactly as they were.
    buildSample(url);
    EXPECT_EQ(snapshot(folder), before);
}

// Each file belongs to a step with its own marker: the picture to .media-ready and the texts to
// .ready. While the marker exists, a deleted file stays gone. Once the marker is deleted, the step
// runs again and brings the file back.
TEST_F(SampleBuilder, RemovedFilesReturnOnlyWithTheirStepsMarker) {
    struct Case {
        std::string file;
        std::string marker;
    };
    for (const Case& c : {Case{"Palette study.png", ".media-ready"}, Case{"Inventory.csv", ".ready"}}) {
        SCOPED_TRACE(c.file);
        TempDir place;
        const std::string sample = place / "Sample inbox";
        buildSample(FileUrl::fromPath(sample));
        ASSERT_EQ(::unlink((sample + "/" + c.file).c_str()), 0);
        const auto without = snapshot(sample);

        buildSample(FileUrl::fromPath(sample));
        // The marker still exists, so nothing returns.
        EXPECT_EQ(snapshot(sample), without);

        ASSERT_EQ(::unlink((sample + "/" + c.marker).c_str()), 0);
        buildSample(FileUrl::fromPath(sample));
        EXPECT_TRUE(test::exists(sample + "/" + c.file));
        EXPECT_TRUE(test::exists(sample + "/" + c.marker));
        // Everything that was still there is untouched.
        auto after = snapshot(sample);
        // The returned file and the remade marker are new, so they are left out of the comparison.
        after.erase(c.file);
        after.erase(c.marker);
        auto rest = without;
        // The marker was in without, but it is new in after, so it is dropped from both sides.
        rest.erase(c.marker);
        EXPECT_EQ(after, rest);
    }
}

// The files already present and the directory standing where Inventory.csv goes are all kept as
// they were, and the build still makes the names that were missing.
TEST_F(SampleBuilder, ExistingFilesAreLeftAloneAndTheStepGoesOn) {
    // As a user's own files, or what a run cut short left behind.
    test::makeDir(root / "Tarnwick");
    test::makeDir(folder);
    test::writeFile(in("Project brief.txt"), "my own brief");
    test::writeFile(in("Palette study.png"), "not a picture");
    test::makeDir(in("Inventory.csv"));
    const auto before = snapshot(folder);

    buildSample(url);

    auto after = snapshot(folder);
    for (const auto& [name, state] : before) {
        SCOPED_TRACE(name);
        EXPECT_EQ(after[name], state);
    }
    // A file that already existed gets no source attribute added.
    EXPECT_FALSE(attribute(in("Project brief.txt"), whereFromsAttribute));
    for (const char* made : {"Project brief (1).txt", "Release notes.md", ".ready", ".media-ready"})
        EXPECT_TRUE(test::exists(in(made))) << made;
}

TEST_F(SampleBuilder, FolderThatCannotBeMadeIsNamedWithThePlatformsReason) {
    // A regular file where the parent folder belongs makes the folder creation fail with ENOTDIR.
    // The message names the full path and then the system's text for the error.
    test::writeFile(root / "Tarnwick", "a file where the folder should be");
    try {
        buildSample(url);
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOTDIR);
        EXPECT_EQ(std::string(error.what()), "Could not make " + folder + ": " + std::strerror(ENOTDIR));
    }
}

// No file may grow in a child process: the first file written is the one the error names.
TEST_F(SampleBuilder, FileThatCannotBeWrittenIsNamedWithThePlatformsReason) {
    // The child sets its file-size limit to zero, so the first data it writes fails with EFBIG.
    // Ignoring SIGXFSZ makes that write return an error instead of killing the child. The outcome
    // comes back over the pipe.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit none = {0, 0};
        // If the limit cannot be set, this text makes the comparison fail visibly.
        std::string message = "the limit could not be set";
        if (::setrlimit(RLIMIT_FSIZE, &none) == 0) {
            try {
                buildSample(url);
                message = "no error";
            } catch (const std::system_error& error) {
                message = error.what();
            }
        }
        // _exit skips stack unwinding and exit handlers, so the child runs no test teardown and
        // does not remove the shared temporary folder.
        const ssize_t ignored = ::write(fds[1], message.data(), message.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string message;
    char buffer[512];
    // Reads until end of file, which comes once the child exits, because the parent has closed its
    // own write end.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    // The picture is the first file written, and the failure leaves neither it nor its marker
    // behind.
    EXPECT_EQ(message, "Could not make " + in("Palette study.png") + ": " + std::strerror(EFBIG));
    EXPECT_FALSE(test::exists(in("Palette study.png")));
    EXPECT_FALSE(test::exists(in(".media-ready")));
}

TEST_F(SampleBuilder, PictureShowsTheThreeShapes) {
    buildSample(url);
    // The picture must be an opaque 720 by 480 PNG.
    const QImage picture(QString::fromStdString(in("Palette study.png")), "PNG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(720, 480));
    EXPECT_FALSE(picture.hasAlphaChannel());

    const QColor paper = QColor::fromRgbF(0.87f, 0.90f, 0.76f);
    const QColor green = QColor::fromRgbF(0.19f, 0.44f, 0.36f);
    const QColor clay = QColor::fromRgbF(0.86f, 0.62f, 0.41f);
    struct Point {
        int x, y;  // from the top-left, as QImage counts
        QColor colour;
    };
    const Point points[] = {
        {0, 0, paper},     {719, 479, paper}, {290, 240, green},  // centre of the large circle
        {535, 165, clay},   // centre of the small one, which sits in the upper half
        {535, 315, paper},  // where the small circle would be if the picture were upside down
        {620, 420, paper},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const QColor seen = picture.pixelColor(p.x, p.y);
        // A tolerance of 1 absorbs the rounding of these float colours to 8-bit channels.
        EXPECT_NEAR(seen.red(), p.colour.red(), 1);
        EXPECT_NEAR(seen.green(), p.colour.green(), 1);
        EXPECT_NEAR(seen.blue(), p.colour.blue(), 1);
    }
}

TEST_F(SampleBuilder, ScanOfAFreshSample) {
    buildSample(url);
    // An empty second argument and a progress callback that ignores its text.
    const ScanResult scan = scanFolder(url, {}, [](const QString&) {});

    std::vector<std::string> order;
    for (const Entry& entry : scan.entries) order.push_back(entry.url.fileName());
    // Newest arrival first: the texts in their intended order, the picture (made first) last.
    EXPECT_EQ(order, (std::vector<std::string>{"Project brief.txt", "Project brief (1).txt",
                                               "Meeting notes.md", "Typography checklist.txt",
                                               "Inventory.csv", "Release notes.md", "Palette study.png"}));
    // One entry per file, since the marker files do not appear.
    ASSERT_EQ(scan.entries.size(), 7u);

    std::map<std::string, const Entry*> byName;
    for (const Entry& entry : scan.entries) byName[entry.url.fileName()] = &entry;

    std::vector<std::string> withDigest;
    for (const Entry& entry : scan.entries)
        if (entry.digest) withDigest.push_back(entry.url.fileName());
    // Only the two identical briefs get a digest. Files with unique content have none.
    EXPECT_EQ(withDigest, (std::vector<std::string>{"Project brief.txt", "Project brief (1).txt"}));
    EXPECT_EQ(byName["Project brief.txt"]->digest, byName["Project brief (1).txt"]->digest);
    EXPECT_EQ(byName["Project brief.txt"]->kind, Kind::documents);
    EXPECT_EQ(byName["Palette study.png"]->kind, Kind::images);

    // sourceHost comes from the where-froms list. The file without the attribute and the picture
    // have none.
    const auto host = [&](const char* name) { return byName[name]->sourceHost(); };
    EXPECT_EQ(host("Project brief.txt"), host("Project brief (1).txt"));
    EXPECT_EQ(host("Meeting notes.md"), std::nullopt);
    EXPECT_EQ(host("Palette study.png"), std::nullopt);
    std::set<std::string> hosts;
    for (const char* name :
         {"Project brief.txt", "Typography checklist.txt", "Inventory.csv", "Release notes.md"}) {
        ASSERT_TRUE(host(name)) << name;
        EXPECT_TRUE(host(name)->ends_with(".example")) << *host(name);
        hosts.insert(*host(name));
    }
    // Four distinct hosts, one per file with a source, while the two brief copies share one.
    EXPECT_EQ(hosts.size(), 4u);
}

}  // namespace
}  // namespace tarnwick
