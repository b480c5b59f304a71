// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/trash.h"
#include "support/temp_dir.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <regex>
#include <system_error>
#include <utility>
#include <vector>

namespace tarnwick::test {
namespace {

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override { makeDir(inbox); }

    // Derives the info file from a trashed file's place: two levels up from files/<name> is the
    // trash folder, whose info/ holds <name>.trashinfo. For example,
    // home/.local/share/Trash/files/a.txt gives home/.local/share/Trash/info/a.txt.trashinfo.
    std::string infoFor(const FileUrl& inTrash) const {
        return inTrash.parent().parent().path + "/info/" + inTrash.fileName() + ".trashinfo";
    }

    TempDir temp;
    // Members are initialized in declaration order, so temp must exist before home and inbox are
    // built from it, and home must stay declared above scopedHome, which is constructed from it.
    std::string home = temp / "home";
    ScopedHome scopedHome{home};
    // The space in this name means every original path needs percent-encoding in its info file.
    std::string inbox = temp / "in box";
};

TEST_F(TrashTest, AnyNameGoesToTheHomeTrashAndComesBack) {
    // The names hold spaces, a percent sign, hash and question mark, an embedded newline, a valid
    // multibyte sequence and bytes that are not valid UTF-8; each must land in the trash under the
    // same name.
    const std::vector<std::string> names = {"plain.txt",   "two words.pdf", "100%.zip",       "#tag?.png",
                                            "line\nbreak", "caf\xc3\xa9",   "bad\xff\xfe.bin"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const FileUrl original = FileUrl::fromPath(inbox + "/" + name);
        writeFile(original.path, "bytes of " + name);

        FileUrl inTrash = trashFile(original);
        // The trash is empty at this point, so no number is added and the name in files/ equals
        // the original's.
        EXPECT_EQ(inTrash.path, home + "/.local/share/Trash/files/" + name);
        EXPECT_FALSE(exists(original.path));
        EXPECT_EQ(readFile(inTrash.path), "bytes of " + name);

        const std::string info = readFile(infoFor(inTrash));
        std::smatch match;
        // regex_match must cover the whole file: a header, Path= and a DeletionDate with no time
        // zone, each ending in a newline. Because . does not match a newline, the name with a raw
        // newline passes only if Path= is encoded.
        ASSERT_TRUE(std::regex_match(info, match,
                                     std::regex("\\[Trash Info\\]\nPath=(.*)\nDeletionDate="
                                                "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")));
        EXPECT_EQ(match[1].str(), trashInfoEncoded(original.path));
        struct stat st;
        ASSERT_EQ(::stat(infoFor(inTrash).c_str(), &st), 0);
        // The info file records the original path, so it must be readable by its owner only.
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        // putBackFromTrash returns 0 on success and an errno value otherwise; it moves the file
        // back and also deletes its info file.
        EXPECT_EQ(putBackFromTrash(inTrash, original), 0);
        EXPECT_EQ(readFile(original.path), "bytes of " + name);
        EXPECT_FALSE(exists(inTrash.path));
        EXPECT_FALSE(exists(infoFor(inTrash)));
    }
}

TEST_F(TrashTest, InsideFlatpakTheFileGoesToTheTrashTheDesktopShows) {
    // Flatpak points XDG_DATA_HOME at the app's private folder and names the desktop's one apart.
    const std::string sandboxData = home + "/.var/app/org.example.Tarnwick/data";
    const std::string hostData = temp / "host data";
    // The third argument of 1 overwrites any value already in the environment.
    for (const auto& [name, value] : {std::pair{"FLATPAK_ID", std::string("org.example.Tarnwick")},
                                      std::pair{"XDG_DATA_HOME", sandboxData}}) {
        ::setenv(name, value.c_str(), 1);
    }
    // Restore's destructor undoes the environment however the test ends; XDG_DATA_HOME is set back
    // to home's default data folder rather than unset.
    struct Restore {
        std::string data;
        ~Restore() {
            ::unsetenv("FLATPAK_ID");
            ::unsetenv("HOST_XDG_DATA_HOME");
            ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        }
    } restore{home + "/.local/share"};

    const FileUrl first = FileUrl::fromPath(inbox + "/first.pdf");
    writeFile(first.path, "first");
    // With no HOST_XDG_DATA_HOME, the sandbox's XDG_DATA_HOME is passed over and the trash under
    // home's .local/share is used.
    EXPECT_EQ(trashFile(first).path, home + "/.local/share/Trash/files/first.pdf");

    ::setenv("HOST_XDG_DATA_HOME", hostData.c_str(), 1);
    const FileUrl second = FileUrl::fromPath(inbox + "/second.pdf");
    writeFile(second.path, "second");
    // Once HOST_XDG_DATA_HOME is set, its Trash folder receives the file, and no Trash folder is
    // created in the sandbox's data folder.
    EXPECT_EQ(trashFile(second).path, hostData + "/Trash/files/second.pdf");
    EXPECT_FALSE(exists(sandboxData + "/Trash"));
}

TEST_F(TrashTest, PathIsPercentEncodedOutsideTheUnreservedSet) {
    // Worked example: space becomes %20, % becomes %25, # becomes %23, ? becomes %3F, the newline
    // becomes %0A and the byte 0xff becomes %FF, in upper-case hex; slashes, letters, digits and
    // -._~ stay as they are.
    EXPECT_EQ(trashInfoEncoded("/a b/100%#?\n\xff-._~Z9.txt"), "/a%20b/100%25%23%3F%0A%FF-._~Z9.txt");
}

TEST_F(TrashTest, ATakenNameGetsANumberAndPutBackNeverReplaces) {
    makeDir(inbox + "/sub");
    writeFile(inbox + "/report.pdf", "one");
    writeFile(inbox + "/sub/report.pdf", "two");
    FileUrl first = trashFile(FileUrl::fromPath(inbox + "/report.pdf"));
    // The second file has the same name from another folder, so it collides with the first in
    // files/.
    FileUrl second = trashFile(FileUrl::fromPath(inbox + "/sub/report.pdf"));
    EXPECT_EQ(first.fileName(), "report.pdf");
    // The number goes before the extension.
    EXPECT_EQ(second.fileName(), "report.2.pdf");
    EXPECT_TRUE(exists(infoFor(second)));

    // An orphan in files/ without an info file is skipped over too.
    writeFile(home + "/.local/share/Trash/files/notes", "orphan");
    writeFile(inbox + "/notes", "mine");
    // files/notes has no info file, yet the name is still counted as taken; a name with no
    // extension gets the number at the end.
    EXPECT_EQ(trashFile(FileUrl::fromPath(inbox + "/notes")).fileName(), "notes.2");
    // No info file is written under the orphan's name; the new file's info goes under notes.2.
    EXPECT_FALSE(exists(home + "/.local/share/Trash/info/notes.trashinfo"));

    writeFile(inbox + "/report.pdf", "new");
    // Put back refuses with EEXIST when something already sits at the target, and the three checks
    // below show that nothing on either side was moved or deleted.
    EXPECT_EQ(putBackFromTrash(first, FileUrl::fromPath(inbox + "/report.pdf")), EEXIST);
    EXPECT_EQ(readFile(inbox + "/report.pdf"), "new");
    EXPECT_EQ(readFile(first.path), "one");
    EXPECT_TRUE(exists(infoFor(first)));
}

TEST_F(TrashTest, AnUnusableTrashLeavesTheFileInPlace) {
    // home is built by hand so that Trash can be made a plain file where a folder is expected.
    makeDir(home);
    makeDir(home + "/.local");
    makeDir(home + "/.local/share");
    writeFile(home + "/.local/share/Trash", "not a folder");
    writeFile(inbox + "/keep.txt", "keep");
    // The failure comes as a std::system_error, and the original stays where it was.
    EXPECT_THROW(trashFile(FileUrl::fromPath(inbox + "/keep.txt")), std::system_error);
    EXPECT_EQ(readFile(inbox + "/keep.txt"), "keep");
}

TEST_F(TrashTest, RemovesTheInfoOfAPutBackCutShort) {
    writeFile(inbox + "/x", "x");
    FileUrl inTrash = trashFile(FileUrl::fromPath(inbox + "/x"));
    removeOrphanTrashInfo(inTrash);
    // The trashed file is still in files/, so its info is kept.
    EXPECT_TRUE(exists(infoFor(inTrash)));  // still there: not an orphan
    // Moving the file out by hand stands for a put back that moved the file but stopped before
    // deleting its info.
    ASSERT_EQ(::rename(inTrash.path.c_str(), (inbox + "/x").c_str()), 0);
    removeOrphanTrashInfo(inTrash);
    EXPECT_FALSE(exists(infoFor(inTrash)));
}

// A file on another volume goes to that volume's own trash, never copied home, and only into a trash
// folder that is the user's own and closed to others. /dev/shm is a tmpfs on most machines; without a
// second volume there is nothing to show. The set-ups run one after another: they share /dev/shm's
// trash folders.
TEST_F(TrashTest, AnotherVolumeUsesItsOwnTrash) {
    // Same st_dev for /dev/shm and the temporary folder means both are on one volume, so there is
    // no second volume to test.
    struct stat shm, tmp;
    if (::stat("/dev/shm", &shm) != 0 || ::stat(temp.path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second volume at /dev/shm";
    struct stat probe;
    // lstat also catches a link named .Trash.
    if (::lstat("/dev/shm/.Trash", &probe) == 0) GTEST_SKIP() << "/dev/shm/.Trash belongs to someone else";
    // mkdtemp replaces the X's in place, so the pattern must be a writable array.
    char pattern[] = "/dev/shm/tarnwick-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string uid = std::to_string(::getuid());
    const std::string shared = "/dev/shm/.Trash", own = "/dev/shm/.Trash-" + uid;
    // Set-ups that would create or remove the user's own trash are skipped when it already
    // existed, and the clean-up below then leaves it alone.
    const bool hadOwnTrash = exists(own);
    // Someone else's folder needs another owner, which only root can give.
    const uid_t stranger = ::getuid() == 0 ? 12345 : ::getuid();

    struct Setup {
        const char* what;
        std::function<bool()> arrange;  // false when the set-up cannot be made here
        std::string trash;              // empty: the move is refused
    };
    // Expected outcomes: with no shared trash, .Trash-<uid> is used; a sticky shared .Trash gets a
    // folder per user id; a shared trash that is a link, or holds a folder owned by someone else,
    // falls back to .Trash-<uid>; an own trash owned by someone else, open to others or a link
    // makes trashFile refuse.
    const Setup setups[] = {
        {"none", [] { return true; }, own},
        {"sticky shared trash",
         [&] { return ::mkdir(shared.c_str(), 0777) == 0 && ::chmod(shared.c_str(), 01777) == 0; },
         shared + "/" + uid},
        {"shared trash is a link",
         [&] {
             // The link target is made inside dir, so removing dir at the end also removes it.
             return ::mkdir((dir + "/target").c_str(), 0777) == 0 &&
                    ::chmod((dir + "/target").c_str(), 01777) == 0 &&
                    ::symlink((dir + "/target").c_str(), shared.c_str()) == 0;
         },
         own},
        {"someone else's folder in the shared trash",
         [&] {
             // Only root can chown to another user; the && chain stops at the first failed step.
             return stranger != ::getuid() && !hadOwnTrash && ::mkdir(shared.c_str(), 0777) == 0 &&
                    ::chmod(shared.c_str(), 01777) == 0 && ::mkdir((shared + "/" + uid).c_str(), 0700) == 0 &&
                    ::chown((shared + "/" + uid).c_str(), stranger, 0) == 0;
         },
         own},
        {"own trash of someone else",
         [&] {
             // chmod follows mkdir because mkdir's mode is reduced by the umask, and the set-up
             // needs exactly 0777.
             return stranger != ::getuid() && !hadOwnTrash && ::mkdir(own.c_str(), 0777) == 0 &&
                    ::chmod(own.c_str(), 0777) == 0 && ::chown(own.c_str(), stranger, 0) == 0;
         },
         ""},
        {"own trash open to others",
         [&] { return !hadOwnTrash && ::mkdir(own.c_str(), 0700) == 0 && ::chmod(own.c_str(), 0755) == 0; },
         ""},
        {"own trash is a link",
         [&] {
             return !hadOwnTrash && ::mkdir((dir + "/target").c_str(), 0700) == 0 &&
                    ::symlink((dir + "/target").c_str(), own.c_str()) == 0;
         },
         ""},
    };
    for (const Setup& setup : setups) {
        SCOPED_TRACE(setup.what);
        // A skipped set-up is only reported on stdout; the clean-up below still runs.
        if (!setup.arrange()) {
            std::cout << "skipped: " << setup.what << "\n";
        } else {
            writeFile(dir + "/far away.txt", "far");
            std::string error;
            FileUrl inTrash;
            try {
                // trashFile throws when it refuses, so catching here lets error hold the message
                // and lets both outcomes be checked below.
                inTrash = trashFile(FileUrl::fromPath(dir + "/far away.txt"));
            } catch (const std::exception& e) {
                error = e.what();
            }
            // Whatever the set-up, the file is never copied to the home trash.
            EXPECT_FALSE(exists(home + "/.local/share/Trash/files/far away.txt"));
            if (setup.trash.empty()) {
                EXPECT_NE(error.find("Could not move far away.txt to the Trash"), std::string::npos) << error;
                EXPECT_EQ(readFile(dir + "/far away.txt"), "far");
                EXPECT_FALSE(exists(own + "/files/far away.txt"));
            } else {
                EXPECT_EQ(error, "");
                EXPECT_EQ(inTrash.path, setup.trash + "/files/far away.txt");
                EXPECT_EQ(readFile(inTrash.path), "far");
                const std::string info = readFile(infoFor(inTrash));
                // substr(9) drops the nine characters of "/dev/shm/", so Path= is relative to the
                // volume's top: /dev/shm/tarnwick-test-abc123/far away.txt is recorded as
                // tarnwick-test-abc123/far%20away.txt.
                EXPECT_NE(info.find("\nPath=" + dir.substr(9) + "/far%20away.txt\n"), std::string::npos)
                    << info;
                EXPECT_EQ(putBackFromTrash(inTrash, FileUrl::fromPath(dir + "/far away.txt")), 0);
                EXPECT_FALSE(exists(infoFor(inTrash)));
            }
        }
        // Leave /dev/shm as it was.
        std::error_code ignored;
        // Set-ups share /dev/shm's trash folders, so each one is cleared before the next; the
        // overload that takes an error_code reports failure there instead of throwing.
        std::filesystem::remove_all(dir + "/target", ignored);
        std::filesystem::remove_all(shared, ignored);
        // The user's own trash is removed only if this test could have made it.
        if (!hadOwnTrash) std::filesystem::remove_all(own, ignored);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// A name that leaves no room for ".trashinfo" beside it gets a shorter name in the trash, keeping its
// extension and whole characters; the info file still records the original path.
TEST_F(TrashTest, ANameTooLongForItsInfoFileIsShortenedThere) {
    std::string accented;
    // 125 two-byte characters make 250 bytes; with .txt that is 254 bytes, a valid file name, but
    // adding the 10 bytes of .trashinfo would exceed 255.
    for (int i = 0; i < 125; ++i) accented += "\xc3\xa9";
    struct Case {
        std::string name;
        std::string ending;  // kept after shortening and numbering
    };
    // The names are 250, 255, 254 and 255 bytes long, so none leaves room for .trashinfo beside
    // it.
    const Case cases[] = {
        {std::string(246, 'a') + ".pdf", ".pdf"},
        {std::string(255, 'b'), ""},
        {accented + ".txt", ".txt"},
        {std::string(100, 'c') + "." + std::string(154, 'x'), ""},  // too long an extension to keep
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        const FileUrl original = FileUrl::fromPath(inbox + "/" + c.name);
        std::vector<FileUrl> trashed;
        // The second round collides with the first round's shortened name, so it must also fit
        // once a number is added.
        for (int round = 0; round < 2; ++round) {  // the second one is numbered
            writeFile(original.path, "round " + std::to_string(round));
            trashed.push_back(trashFile(original));
            const std::string name = trashed.back().fileName();
            EXPECT_LE(name.size() + std::string(".trashinfo").size(), 255u);
            EXPECT_TRUE(name.ends_with(c.ending)) << name;
            // Decoding and re-encoding through QString replaces a cut multibyte sequence, so the
            // bytes come back equal only if the name was cut between whole characters.
            EXPECT_TRUE(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUtf8() ==
                        QByteArray(name.data(), static_cast<qsizetype>(name.size())))
                << "cut inside a character";
            // The shortened name lives only in files/; the info file keeps the full, untruncated
            // original path.
            EXPECT_NE(
                readFile(infoFor(trashed.back())).find("\nPath=" + trashInfoEncoded(original.path) + "\n"),
                std::string::npos);
        }
        EXPECT_NE(trashed[0], trashed[1]);
        // Put back restores the full original name, not the shortened one.
        EXPECT_EQ(putBackFromTrash(trashed[0], original), 0);
        EXPECT_EQ(readFile(original.path), "round 0");
        EXPECT_FALSE(exists(infoFor(trashed[0])));
        ::unlink(original.path.c_str());
    }
}

}  // namespace
}  // namespace tarnwick::test
