// SPDX-License-Identifier: GPL-3.0-or-later
#include "library_fixture.h"

#include "library/free_name.h"

#include "records/record_json.h"
#include "records/tarnwick_error.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>

namespace tarnwick::test {
namespace {

struct FilingCase {
    Filing filing;
    int namesTaken;  // x.pdf, then x (1).pdf, ... already at the destination
    const char* place;  // below the connected folder
    const char* filedAs;
};

class FilingOutcomeTest : public LibraryTest, public ::testing::WithParamInterface<FilingCase> {};

// Keep both: a taken name never stops a filing, and never loses the file that had it.
TEST_P(FilingOutcomeTest, JournalsPendingThenTheOutcome) {
    // Each row first fills the destination with other files: n = 0 writes "x.pdf", n = 1 writes "x
    // (1).pdf", so a row with two names taken expects the move to land as "x (2).pdf". The folder
    // is made only inside the loop, so rows with no name taken leave the move to create it.
    const FilingCase& c = GetParam();
    Entry entry = addFile("x.pdf", "mine");
    const std::string place = inbox + "/" + c.place + "/";
    std::vector<std::string> theirs;
    for (int n = 0; n < c.namesTaken; ++n) {
        std::filesystem::create_directories(place);
        theirs.push_back(n == 0 ? "x.pdf" : "x (" + std::to_string(n) + ").pdf");
        writeFile(place + theirs.back(), "theirs " + std::to_string(n));
    }
    // filedNameFor is expected to name a file only when the plain name is taken; with a free
    // destination it gives nullopt, even though the record then holds the plain name.
    EXPECT_EQ(filedNameFor(entry, c.filing, folder),
              c.namesTaken ? std::optional<std::string>(c.filedAs) : std::nullopt);
    const RecordId action = RecordId::random();
    std::vector<std::string> journalled;
    // The hook runs once the journal is written. It checks that the single record is already
    // pending while the file is still at its source, so a crash between the journal and the rename
    // leaves a record pointing at a file that has not moved.
    testSeams::afterJournal = [&](std::string_view state) {
        journalled.emplace_back(state);
        EXPECT_EQ(onlyStored().state, moveState::pending);  // committed before the file moves
        EXPECT_TRUE(exists(entry.url.path));
    };

    FileUrl moved;
    // An empty message means the move returned without throwing; `moved` then holds the
    // destination it reports.
    EXPECT_EQ(errorOf([&] { moved = library->move(entry, c.filing, folder, action); }), "");

    // Exactly one journal step reaches the hook, the pending one; the final outcome is stored
    // without calling it again.
    EXPECT_EQ(journalled, std::vector<std::string>{"pending"});
    MoveRecord record = onlyStored();
    EXPECT_EQ(record.state, moveState::filed);
    EXPECT_EQ(record.destination.path, place + c.filedAs);
    EXPECT_EQ(moved, record.destination);
    EXPECT_EQ(record.item, entry);
    EXPECT_EQ(record.action, action);
    // A filed or archived record is encoded with no isTrash key at all, not with a false one.
    EXPECT_EQ(encodeMoveRecord(record).find("isTrash"), std::string::npos);
    EXPECT_EQ(readFile(place + c.filedAs), "mine");
    for (std::size_t n = 0; n < theirs.size(); ++n)
        EXPECT_EQ(readFile(place + theirs[n]), "theirs " + std::to_string(n));
    EXPECT_FALSE(exists(entry.url.path));

    // Undo brings it back under its own name, from wherever it went.
    testSeams::afterJournal = nullptr;
    library->restore(record.id, folder);
    EXPECT_EQ(readFile(entry.url.path), "mine");
    EXPECT_FALSE(exists(place + c.filedAs));
}

// These rows give a plain filing and an archiving with a free name, then one and two taken names.
// They show that numbering starts at 1 and skips every name already used.
INSTANTIATE_TEST_SUITE_P(Rows, FilingOutcomeTest,
                         ::testing::Values(FilingCase{Filing::file, 0, "Filed/Documents", "x.pdf"},
                                           FilingCase{Filing::archive, 0, "Tarnwick Archive", "x.pdf"},
                                           FilingCase{Filing::file, 1, "Filed/Documents", "x (1).pdf"},
                                           FilingCase{Filing::archive, 2, "Tarnwick Archive", "x (2).pdf"}));

// The name is taken between the look and the rename (another program files a file of that name): the
// rename refuses, the journal follows the file to the next name, and a crash at any point leaves a
// record that names where the file can be.
TEST_F(LibraryTest, ANameTakenDuringTheMoveIsKeptAndTheJournalFollowsTheFile) {
    // Here the destination already holds "cv.docx", so the journal first chooses "cv (1).docx".
    // The renameat2 seam then takes that name just before the rename, and the file has to move on
    // to "cv (2).docx".
    Entry entry = addFile("cv.docx", "mine");
    std::filesystem::create_directories(inbox + "/Filed/Documents");
    writeFile(inbox + "/Filed/Documents/cv.docx", "first");
    std::vector<std::string> journalledNames;
    testSeams::renameat2Call = [](int oldDir, const char* oldName, int newDir, const char* newName,
                                  unsigned flags) {
        // "cv (1).docx" is free when looked at and taken by the time of the rename.
        if (std::string_view(newName) == "cv (1).docx") {
            // O_CREAT | O_EXCL creates the empty blocker only if no file has that name yet. A
            // later call for the same name fails to create and leaves the existing file alone. The
            // rename flags are passed through unchanged.
            const int fd = ::openat(newDir, newName, O_CREAT | O_EXCL | O_WRONLY, 0644);
            if (fd >= 0) ::close(fd);
        }
        return ::renameat2(oldDir, oldName, newDir, newName, flags);
    };
    testSeams::afterJournal = [&](std::string_view) { journalledNames.push_back(onlyStored().destination.fileName()); };
    library->move(entry, Filing::file, folder);
    // The hook saw only the first choice. The record was later moved on to "cv (2).docx" without
    // another pending write reaching the hook.
    EXPECT_EQ(journalledNames, std::vector<std::string>{"cv (1).docx"});
    const MoveRecord record = onlyStored();
    EXPECT_EQ(record.state, moveState::filed);
    EXPECT_EQ(record.destination.fileName(), "cv (2).docx");
    EXPECT_EQ(readFile(inbox + "/Filed/Documents/cv (2).docx"), "mine");
    // The blocker stays as it was created, empty. The filed file did not replace it.
    EXPECT_EQ(readFile(inbox + "/Filed/Documents/cv (1).docx"), "");
    EXPECT_EQ(readFile(inbox + "/Filed/Documents/cv.docx"), "first");
}

TEST(NumberedName, NumbersBeforeTheExtensionInTheNamesOwnStyle) {
    struct Case {
        const char* name;
        int number;
        const char* numbered;
    };
    const Case cases[] = {
        {"cv.docx", 2, "cv (2).docx"},
        {"backup.tar.gz", 1, "backup (1).tar.gz"},  // a tarball stays a tarball
        {"README", 3, "README (3)"},
        {".bashrc", 1, ".bashrc (1)"},  // a leading dot is no extension
        {"cv (1).docx", 2, "cv (2).docx"},  // numbered on, not "cv (1) (2).docx"
        {"cv(1).docx", 2, "cv(2).docx"},
        {"(1).pdf", 2, "(1) (2).pdf"},  // nothing before the number to keep
        {"v1.2.pdf", 1, "v1.2 (1).pdf"},
    };
    for (const Case& c : cases) EXPECT_EQ(numberedName(c.name, c.number), c.numbered) << c.name;
    // Still a valid name at the longest: shortened before the number, never inside a character.
    const std::string longest = std::string(245, 'a') + "\xc3\xa9.pdf";
    const std::string numbered = numberedName(longest, 12);
    EXPECT_EQ(numbered.size(), 255u - 1);
    EXPECT_TRUE(numbered.ends_with("a (12).pdf"));
}

// The four ways the Trash step can go are: the real home Trash; a seam that takes the file but
// reports no location; a real refusal before anything moves; and a seam that takes the file and
// then throws.
enum class TrashBehaviour { real, noLocation, refusesInPlace, refusesAfterTaking };

struct TrashCase {
    TrashBehaviour behaviour;
    std::string_view finalState;
    bool fileStays;
};

class TrashOutcomeTest : public LibraryTest, public ::testing::WithParamInterface<TrashCase> {};

TEST_P(TrashOutcomeTest, JournalsPendingThenTheOutcome) {
    const TrashCase& c = GetParam();
    Entry entry = addFile("x.pdf", "mine");
    // This stays empty for the real Trash and for the no-location seam. In both of those the move
    // is expected to return without throwing.
    std::string expectedError;
    switch (c.behaviour) {
        case TrashBehaviour::real:
            break;
        case TrashBehaviour::noLocation:
            // The file is gone but its place is unknown, so the row expects checkTrash and a
            // missing source.
            testSeams::trash = [&](const FileUrl& file) -> std::optional<FileUrl> {
                ::unlink(file.path.c_str());
                return std::nullopt;
            };
            break;
        case TrashBehaviour::refusesInPlace:
            // A real refusal: the home trash cannot be made because a file stands where it goes.
            std::filesystem::create_directories(home + "/.local/share");
            // A plain file stands at the Trash path, so its subfolders cannot be made and the
            // Trash fails with ENOTDIR. Nothing has moved yet, so the record ends skipped and the
            // file stays.
            writeFile(home + "/.local/share/Trash", "");
            expectedError = "Could not move x.pdf to the Trash: Not a directory";
            break;
        case TrashBehaviour::refusesAfterTaking:
            testSeams::trash = [&](const FileUrl& file) -> std::optional<FileUrl> {
                ::unlink(file.path.c_str());
                // The thrown message is the given text followed by the system message for EIO, as
                // the expected string shows.
                throw std::system_error(EIO, std::generic_category(), "Trash broke");
            };
            expectedError = "Trash broke: Input/output error";
            break;
    }
    // Before the Trash runs, the pending record has no location to give. It names the source as
    // its destination and is marked as a Trash move.
    testSeams::afterJournal = [&](std::string_view state) {
        MoveRecord pending = onlyStored();
        EXPECT_EQ(pending.state, moveState::pending);
        EXPECT_EQ(pending.destination, entry.url);
        EXPECT_EQ(pending.isTrash, true);
    };

    EXPECT_EQ(errorOf([&] { library->move(entry, Filing::trash, folder); }), expectedError);

    MoveRecord record = onlyStored();
    EXPECT_EQ(record.state, c.finalState);
    EXPECT_EQ(record.isTrash, true);
    EXPECT_EQ(exists(entry.url.path), c.fileStays);
    // Only the real Trash reports where the file went. In every other row the record keeps the
    // source URL as its destination.
    if (c.behaviour == TrashBehaviour::real) {
        EXPECT_EQ(record.destination.path, trashFiles() + "/x.pdf");
        EXPECT_EQ(readFile(record.destination.path), "mine");
    } else {
        EXPECT_EQ(record.destination, entry.url);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TrashOutcomeTest,
    ::testing::Values(TrashCase{TrashBehaviour::real, moveState::trashed, false},
                      TrashCase{TrashBehaviour::noLocation, moveState::checkTrash, false},
                      TrashCase{TrashBehaviour::refusesInPlace, moveState::skipped, true},
                      TrashCase{TrashBehaviour::refusesAfterTaking, moveState::checkTrash, false}));

// Each refusal row has a name for the test (see CaseName), the filing asked for, a step that
// changes the reviewed entry or folder after the scan, and the exact message expected.
struct Refusal {
    const char* what;
    Filing filing;
    std::function<void(LibraryTest&, const Entry&, FileUrl& folder)> arrange;
    const char* message;
};
// gtest prints a failing parameter with this instead of dumping the struct's bytes, which would
// include the std::function.
void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << refusal.what;
}

// The arrange steps take a LibraryTest&. These public accessors let them reach the fixture's
// protected inbox and temporary paths.
class MoveRefusalTest : public LibraryTest, public ::testing::WithParamInterface<Refusal> {
public:
    const std::string& inboxPath() const { return inbox; }
    const std::string& tempPath() const { return temp.path(); }
};

const char* const changed = "x.pdf changed. Refresh and review it again.";
const char* const notAFolder = "The filing destination must be an accessible folder.";

std::vector<Refusal> refusals() {
    // The entry and the folder both name the connected folder through a symbolic link.
    auto throughLink = [](auto& t, const Entry& e, FileUrl& folder) {
        // The downcast is valid because each arrange step is called only with *this of a
        // MoveRefusalTest.
        auto& test = static_cast<MoveRefusalTest&>(t);
        ::symlink(test.inboxPath().c_str(), (test.tempPath() + "/link").c_str());
        folder = FileUrl::fromPath(test.tempPath() + "/link");
        // The entry arrives as a const reference, but the object passed in is the non-const copy
        // `reviewed`. The cast lets the step point it through the link like the folder.
        const_cast<Entry&>(e).url = folder.appending("x.pdf");
    };
    auto in = [](LibraryTest& t, const std::string& rest) {
        return static_cast<MoveRefusalTest&>(t).inboxPath() + rest;
    };
    // addFile stamps the entry when it is made. The first five rows then change the file itself
    // (its mode, its link count, its bytes, its existence, or its kind as a link). Each of these
    // must be caught as a changed file.
    return {
        {"permissions changed", Filing::file,
         [](auto&, const Entry& e, auto&) { ::chmod(e.url.path.c_str(), 0600); }, changed},
        {"second hard link", Filing::archive,
         [](auto&, const Entry& e, auto&) { ::link(e.url.path.c_str(), (e.url.path + ".lnk").c_str()); },
         changed},
        {"edited", Filing::trash, [](auto&, const Entry& e, auto&) { writeFile(e.url.path, "edited!"); },
         changed},
        {"vanished", Filing::file, [](auto&, const Entry& e, auto&) { ::unlink(e.url.path.c_str()); },
         changed},
        {"replaced by a link", Filing::trash,
         [](auto&, const Entry& e, auto&) {
             ::rename(e.url.path.c_str(), (e.url.path + ".old").c_str());
             ::symlink((e.url.path + ".old").c_str(), e.url.path.c_str());
         },
         changed},
        {"another folder", Filing::file,
         [in](auto& t, const Entry&, FileUrl& folder) { folder = FileUrl::fromPath(in(t, "/Filed")); },
         changed},
        {"folder is a link", Filing::file, throughLink, "Reconnect the inbox folder."},
        {"folder is a link, to the Trash", Filing::trash, throughLink, "Reconnect the inbox folder."},
        {"Filed is a file", Filing::file, [in](auto& t, auto&, auto&) { writeFile(in(t, "/Filed"), ""); },
         notAFolder},
        {"Filed is a link", Filing::file,
         [in](auto& t, auto&, auto&) {
             // The link is relative, so it resolves to a real folder inside the inbox. The filing
             // folder is still refused because it is a link.
             makeDir(in(t, "/elsewhere"));
             ::symlink("elsewhere", in(t, "/Filed").c_str());
         },
         notAFolder},
        {"kind folder is a link", Filing::file,
         [in](auto& t, auto&, auto&) {
             makeDir(in(t, "/Filed"));
             makeDir(in(t, "/elsewhere"));
             ::symlink("../elsewhere", in(t, "/Filed/Documents").c_str());
         },
         notAFolder},
        {"archive is a file", Filing::archive,
         [in](auto& t, auto&, auto&) { writeFile(in(t, "/Tarnwick Archive"), ""); }, notAFolder},
    };
}

// The arrange step gets a copy of the scanned entry, so it can repoint the URL for the link rows.
TEST_P(MoveRefusalTest, NothingIsJournalledAndNothingMoves) {
    Entry entry = addFile("x.pdf");
    FileUrl target = folder;
    Entry reviewed = entry;
    GetParam().arrange(*this, reviewed, target);
    EXPECT_EQ(errorOf([&] { library->move(reviewed, GetParam().filing, target); }), GetParam().message);
    // A refusal journals nothing, and no file appears at any destination, including the folders
    // the link rows point to.
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(exists(inbox + "/Filed/Documents/x.pdf"));
    EXPECT_FALSE(exists(inbox + "/elsewhere/Documents"));
    EXPECT_FALSE(exists(inbox + "/elsewhere/x.pdf"));
    EXPECT_FALSE(exists(trashFiles() + "/x.pdf"));
}

// CaseName replaces every character that is not alphanumeric with "_", so a row such as
// "permissions changed" runs as "permissions_changed".
INSTANTIATE_TEST_SUITE_P(Cases, MoveRefusalTest, ::testing::ValuesIn(refusals()), CaseName());

// The temporary root stays traversable, but the inbox becomes read-only. The Filed folder then
// cannot be created there, while the file in the inbox can still be read.
TEST_F(LibraryTest, AFilingFolderThatCannotBeCreatedIsReported) {
    Entry entry = addFile("x.pdf");
    ::chmod(temp.path().c_str(), 0755);
    ::chmod(inbox.c_str(), 0555);
    // Root ignores folder permissions, so the move runs as an ordinary user in a child.
    std::string message = inChild([&] {
        // The group is changed before the user, since a process that has already given up uid 0
        // could no longer change its group. If either call fails, "setuid" comes back and the
        // message check fails.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string("setuid");
        library->move(entry, Filing::file, folder);
        return std::string();
    });
    // The child's text is the message the move threw. The failure happens before anything is
    // journalled, and the file stays in place.
    EXPECT_EQ(message, "Could not create the filing folder.");
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(exists(entry.url.path));
}

TEST_F(LibraryTest, EachKindGoesToItsOwnFolderCreatedOnDemand) {
    Entry doc = addFile("a.pdf", "a", Kind::documents);
    Entry picture = addFile("b.png", "b", Kind::images);
    Entry another = addFile("c.txt", "c", Kind::documents);
    for (const Entry* entry : {&doc, &picture, &another}) library->move(*entry, Filing::file, folder);
    EXPECT_EQ(readFile(inbox + "/Filed/Documents/a.pdf"), "a");
    EXPECT_EQ(readFile(inbox + "/Filed/Images/b.png"), "b");
    EXPECT_EQ(readFile(inbox + "/Filed/Documents/c.txt"), "c");
    // lstat does not follow a link, so only a real folder passes. The owner must hold read, write
    // and search on it.
    struct stat st;
    ASSERT_EQ(::lstat((inbox + "/Filed/Images").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0700, 0700u);
    // One record per move, whichever kind folder it went to.
    EXPECT_EQ(library->history(folder).size(), 3u);
}

TEST_F(LibraryTest, ARuleFilesIntoItsOwnFolderInsideTheInboxOnly) {
    Entry statement = addFile("s.pdf", "s", Kind::documents);
    // This order files into Filed/Bank and carries the rule name "Bank statements" into the
    // record.
    const MoveOrder bank{Filing::file, {"Filed", "Bank"}, std::nullopt, "Bank statements"};
    const FileUrl moved = library->move(statement, bank, folder);
    EXPECT_EQ(moved.path, inbox + "/Filed/Bank/s.pdf");
    const MoveRecord record = library->history(folder).front();
    EXPECT_EQ(record.rule, "Bank statements");
    library->restore(record.id, folder);
    EXPECT_TRUE(exists(inbox + "/s.pdf"));
    // Undoing the move also removes the folders the move created, up to Filed itself.
    EXPECT_FALSE(exists(inbox + "/Filed")) << "the folders the move made go with its undo";

    // However the order was made, it never leads out of the connected folder.
    Entry other = addFile("t.pdf", "t", Kind::documents);
    // The rows are a parent step, an absolute path, a parent step inside a part, the current
    // folder and an empty part. Each must be refused with the same message, and the file must
    // stay.
    for (const std::vector<std::string>& into :
         {std::vector<std::string>{"..", "out"}, {"/tmp"}, {"a/../../b"}, {"."}, {""}}) {
        EXPECT_EQ(errorOf([&] { library->move(other, MoveOrder{Filing::file, into, std::nullopt, "x"}, folder); }),
                  "The filing destination must be an accessible folder.");
    }
    EXPECT_TRUE(exists(inbox + "/t.pdf"));
}

// Every byte a name may hold survives filing, trashing and restoring.
TEST_F(LibraryTest, AnyNameMovesAndComesBack) {
    // The longest names do not fit beside a ".trashinfo" suffix: the trash keeps a shorter name.
    for (const std::string& name :
         {std::string("two words.pdf"), std::string("100%.txt"), std::string("#tag.txt"),
          std::string("what?.txt"), std::string("line\nbreak.txt"), std::string("bad\xff\xfe.bin"),
          std::string(246, 'n') + ".pdf", std::string(255, 'm')}) {
        // Each name goes through every filing, each with a fresh file. The 250- and 255-byte names
        // are at or near the limit for a single name.
        for (Filing filing : allFilings) {
            SCOPED_TRACE(name + " / " + std::string(rawValue(filing)));
            Entry entry = addFile(name, "bytes of " + name);
            library->move(entry, filing, folder);
            EXPECT_FALSE(exists(entry.url.path));
            auto records = library->history(folder);
            ASSERT_FALSE(records.empty());
            const MoveRecord& record = records.front();
            // A record the history cannot restore would make the checks below meaningless, so the
            // test stops here with the record's state.
            ASSERT_TRUE(record.isRestorable()) << record.state;
            EXPECT_EQ(readFile(record.destination.path), "bytes of " + name);
            library->restore(record.id, folder);
            EXPECT_EQ(readFile(entry.url.path), "bytes of " + name);
            // Restoring marks the stored record restored rather than deleting it.
            EXPECT_EQ(library->read<MoveRecord>(librarySql::oneMove, record.id.text()).at(0).state,
                      moveState::restored);
        }
    }
    // Both Trash folders exist after the trash rounds. They are empty again, so each restore from
    // the Trash also removed its .trashinfo entry.
    EXPECT_EQ(std::filesystem::is_empty(trashFiles()), true);
    EXPECT_EQ(std::filesystem::is_empty(trashInfo()), true);
}

// The folder's path is swapped for a link to another folder holding a file of the same name after the
// file was checked: the Trash still takes the checked file, through the folder that was opened.
TEST_F(LibraryTest, TheTrashTakesTheFileFromTheFolderThatWasChecked) {
    Entry entry = addFile("x.pdf", "mine");
    makeDir(temp / "other");
    writeFile(temp / "other/x.pdf", "theirs");
    // Right after the journal, the inbox path is moved away and replaced by a link to "other".
    // From then on, only a handle opened earlier still reaches the real folder.
    testSeams::afterJournal = [&](std::string_view) {
        ASSERT_EQ(::rename(inbox.c_str(), (temp / "real inbox").c_str()), 0);
        ASSERT_EQ(::symlink((temp / "other").c_str(), inbox.c_str()), 0);
    };
    EXPECT_EQ(errorOf([&] { library->move(entry, Filing::trash, folder); }), "");
    MoveRecord record = onlyStored();
    EXPECT_EQ(record.state, moveState::trashed);
    // The Trash holds "mine", the file from the real inbox. The same-named file behind the link is
    // untouched.
    EXPECT_EQ(readFile(record.destination.path), "mine");
    EXPECT_EQ(readFile(temp / "other/x.pdf"), "theirs");
    EXPECT_FALSE(exists(temp / "real inbox/x.pdf"));
}

TEST_F(LibraryTest, AFailedMoveToTheTrashLeavesNoTrashEntry) {
    Entry entry = addFile("x.pdf", "mine");
    // The file is renamed after its .trashinfo is written, so the Trash cannot take it. The move
    // fails and the record ends checkTrash.
    testSeams::afterTrashInfo = [&] { ::rename(entry.url.path.c_str(), (inbox + "/y.pdf").c_str()); };
    EXPECT_NE(errorOf([&] { library->move(entry, Filing::trash, folder); }), "");
    EXPECT_EQ(onlyStored().state, moveState::checkTrash);
    // The .trashinfo written before the failure is gone again, so no Trash entry points at a file
    // that never arrived.
    EXPECT_TRUE(std::filesystem::is_empty(trashInfo()));
    EXPECT_TRUE(std::filesystem::is_empty(trashFiles()));
}

// Gives the path a descriptor refers to by reading its /proc link. readlink writes no terminating
// zero, so the returned size bounds the string. Any failure gives an empty string.
std::string pathOfDescriptor(int fd) {
    char link[4096];
    const ssize_t size = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
    return size > 0 ? std::string(link, static_cast<std::size_t>(size)) : std::string();
}

// A power cut must not undo a rename the journal already calls done: both folders reach the disk
// between the rename and the outcome's record.
TEST_F(LibraryTest, BothFoldersAreSyncedBeforeTheOutcomeIsJournalled) {
    struct Case {
        const char* what;
        Filing filing;
        bool restore;
        std::string from;  // the folders synced, as paths
        std::string to;
    };
    // The two restore rows first move the file, then sync-check only the restore. The expected
    // pair is mirrored from the matching move row.
    const std::string documents = inbox + "/Filed/Documents";
    const Case cases[] = {
        {"filing", Filing::file, false, inbox, documents},
        {"trashing", Filing::trash, false, inbox, trashFiles()},
        {"restoring filed", Filing::file, true, documents, inbox},
        {"restoring trashed", Filing::trash, true, trashFiles(), inbox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry = addFile("x.pdf", "mine");
        std::optional<MoveRecord> moved;
        if (c.restore) {
            library->move(entry, c.filing, folder);
            moved = library->history(folder).front();
        }
        std::set<std::string> synced;
        // Each fsync records which folder it was for. It also checks that every stored record
        // still shows the step as under way (pending, or restoring on undo), so no outcome is
        // journalled before the folders are synced.
        testSeams::syncCall = [&](int fd) {
            synced.insert(pathOfDescriptor(fd));
            for (const MoveRecord& record : stored())
                EXPECT_EQ(record.state, moved ? moveState::restoring : moveState::pending);
            return ::fsync(fd);
        };
        if (moved)
            library->restore(moved->id, folder);
        else
            library->move(entry, c.filing, folder);
        testSeams::syncCall = nullptr;
        // A set is compared, so syncing a folder twice passes. It must hold exactly the source and
        // destination folders, and nothing else.
        EXPECT_EQ(synced, (std::set<std::string>{c.from, c.to}));
        // Clearing the records and removing Documents lets the next case start from an empty
        // journal and refile under the same name.
        library->clear(folder);
        std::filesystem::remove_all(documents);
    }
}

}  // namespace
}  // namespace tarnwick::test
