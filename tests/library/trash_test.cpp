#include "library/trash.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <system_error>
#include <vector>

namespace tarnwick::test {
namespace {

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override { makeDir(inbox); }

    std::string infoFor(const FileUrl& inTrash) const {
        return inTrash.parent().parent().path + "/info/" + inTrash.fileName() + ".trashinfo";
    }

    TempDir temp;
    std::string home = temp / "home";
    ScopedHome scopedHome{home};
    std::string inbox = temp / "in box";
};

TEST_F(TrashTest, AnyNameGoesToTheHomeTrashAndComesBack) {
    const std::vector<std::string> names = {"plain.txt",   "two words.pdf", "100%.zip",       "#tag?.png",
                                            "line\nbreak", "caf\xc3\xa9",   "bad\xff\xfe.bin"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const FileUrl original = FileUrl::fromPath(inbox + "/" + name);
        writeFile(original.path, "bytes of " + name);

        FileUrl inTrash = trashFile(original);
        EXPECT_EQ(inTrash.path, home + "/.local/share/Trash/files/" + name);
        EXPECT_FALSE(exists(original.path));
        EXPECT_EQ(readFile(inTrash.path), "bytes of " + name);

        const std::string info = readFile(infoFor(inTrash));
        std::smatch match;
        ASSERT_TRUE(std::regex_match(info, match,
                                     std::regex("\\[Trash Info\\]\nPath=(.*)\nDeletionDate="
                                                "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")));
        EXPECT_EQ(match[1].str(), trashInfoEncoded(original.path));
        struct stat st;
        ASSERT_EQ(::stat(infoFor(inTrash).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        EXPECT_EQ(putBackFromTrash(inTrash, original), 0);
        EXPECT_EQ(readFile(original.path), "bytes of " + name);
        EXPECT_FALSE(exists(inTrash.path));
        EXPECT_FALSE(exists(infoFor(inTrash)));
    }
}

TEST_F(TrashTest, PathIsPercentEncodedOutsideTheUnreservedSet) {
    EXPECT_EQ(trashInfoEncoded("/a b/100%#?\n\xff-._~Z9.txt"), "/a%20b/100%25%23%3F%0A%FF-._~Z9.txt");
}

TEST_F(TrashTest, ATakenNameGetsANumberAndPutBackNeverReplaces) {
    makeDir(inbox + "/sub");
    writeFile(inbox + "/report.pdf", "one");
    writeFile(inbox + "/sub/report.pdf", "two");
    FileUrl first = trashFile(FileUrl::fromPath(inbox + "/report.pdf"));
    FileUrl second = trashFile(FileUrl::fromPath(inbox + "/sub/report.pdf"));
    EXPECT_EQ(first.fileName(), "report.pdf");
    EXPECT_EQ(second.fileName(), "report.2.pdf");
    EXPECT_TRUE(exists(infoFor(second)));

    // An orphan in files/ without an info file is skipped over too.
    writeFile(home + "/.local/share/Trash/files/notes", "orphan");
    writeFile(inbox + "/notes", "mine");
    EXPECT_EQ(trashFile(FileUrl::fromPath(inbox + "/notes")).fileName(), "notes.2");
    EXPECT_FALSE(exists(home + "/.local/share/Trash/info/notes.trashinfo"));

    writeFile(inbox + "/report.pdf", "new");
    EXPECT_EQ(putBackFromTrash(first, FileUrl::fromPath(inbox + "/report.pdf")), EEXIST);
    EXPECT_EQ(readFile(inbox + "/report.pdf"), "new");
    EXPECT_EQ(readFile(first.path), "one");
    EXPECT_TRUE(exists(infoFor(first)));
}

TEST_F(TrashTest, AnUnusableTrashLeavesTheFileInPlace) {
    makeDir(home);
    makeDir(home + "/.local");
    makeDir(home + "/.local/share");
    writeFile(home + "/.local/share/Trash", "not a folder");
    writeFile(inbox + "/keep.txt", "keep");
    EXPECT_THROW(trashFile(FileUrl::fromPath(inbox + "/keep.txt")), std::system_error);
    EXPECT_EQ(readFile(inbox + "/keep.txt"), "keep");
}

TEST_F(TrashTest, RemovesTheInfoOfAPutBackCutShort) {
    writeFile(inbox + "/x", "x");
    FileUrl inTrash = trashFile(FileUrl::fromPath(inbox + "/x"));
    removeOrphanTrashInfo(inTrash);
    EXPECT_TRUE(exists(infoFor(inTrash)));  // still there: not an orphan
    ASSERT_EQ(::rename(inTrash.path.c_str(), (inbox + "/x").c_str()), 0);
    removeOrphanTrashInfo(inTrash);
    EXPECT_FALSE(exists(infoFor(inTrash)));
}

// A file on another volume goes to that volume's own trash, never copied home. /dev/shm is a tmpfs on
// most machines; without a second volume there is nothing to show.
// The three set-ups run one after another: they share /dev/shm/.Trash.
TEST_F(TrashTest, AnotherVolumeUsesItsOwnTrash) {
    struct stat shm, tmp;
    if (::stat("/dev/shm", &shm) != 0 || ::stat(temp.path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second volume at /dev/shm";
    struct stat probe;
    if (::lstat("/dev/shm/.Trash", &probe) == 0) GTEST_SKIP() << "/dev/shm/.Trash belongs to someone else";
    char pattern[] = "/dev/shm/tarnwick-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string uid = std::to_string(::getuid());

    for (const std::string setup : {"none", "sticky", "link"}) {
        SCOPED_TRACE(setup);
        if (setup == "sticky") {
            ASSERT_EQ(::mkdir("/dev/shm/.Trash", 0777), 0);
            ASSERT_EQ(::chmod("/dev/shm/.Trash", 01777), 0);
        } else if (setup == "link") {
            ASSERT_EQ(::mkdir((dir + "/target").c_str(), 0777), 0);
            ASSERT_EQ(::chmod((dir + "/target").c_str(), 01777), 0);
            ASSERT_EQ(::symlink((dir + "/target").c_str(), "/dev/shm/.Trash"), 0);
        }
        const std::string expectedTrash =
            setup == "sticky" ? "/dev/shm/.Trash/" + uid : "/dev/shm/.Trash-" + uid;
        const bool hadOwnTrash = setup != "sticky" && exists(expectedTrash);

        writeFile(dir + "/far away.txt", "far");
        std::string error;
        FileUrl inTrash;
        try {
            inTrash = trashFile(FileUrl::fromPath(dir + "/far away.txt"));
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(inTrash.path, expectedTrash + "/files/far away.txt");
        EXPECT_EQ(readFile(inTrash.path), "far");
        const std::string info = readFile(infoFor(inTrash));
        EXPECT_NE(info.find("\nPath=" + dir.substr(9) + "/far%20away.txt\n"), std::string::npos) << info;
        EXPECT_FALSE(exists(home + "/.local/share/Trash/files/far away.txt"));

        EXPECT_EQ(putBackFromTrash(inTrash, FileUrl::fromPath(dir + "/far away.txt")), 0);
        EXPECT_FALSE(exists(infoFor(inTrash)));

        // Leave /dev/shm as it was.
        std::error_code ignored;
        std::filesystem::remove_all(dir + "/target", ignored);
        if (setup == "sticky" || setup == "link") std::filesystem::remove_all("/dev/shm/.Trash", ignored);
        if (!hadOwnTrash && setup != "sticky") std::filesystem::remove_all(expectedTrash, ignored);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace tarnwick::test
