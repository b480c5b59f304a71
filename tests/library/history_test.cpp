// SPDX-License-Identifier: GPL-3.0-or-later
#include "library_fixture.h"

#include "library/trash.h"

#include "records/record_json.h"
#include "records/tarnwick_error.h"

#include <cctype>
#include <filesystem>

namespace tarnwick::test {
namespace {

// ---- Settling interrupted moves -------------------------------------------------------------------

enum class Move { filing, trash };
// Where the moved file sits on disk when the journal is loaded. The switch in the test below
// builds each layout from a file that starts in the connected folder.
enum class Layout {
    sourceOnly,        // the file is still in the connected folder
    destinationOnly,   // the file is at the recorded destination only
    both,              // the same file at both places (a second hard link)
    neither,           // the file is gone from both places
    sourceEdited,      // still in the folder, but changed there
    sourceCopy,        // at the destination, and a copy (another inode) back in the folder
    destinationOther,  // in the folder, and another file of that name at the destination
};

// One row of the settling table: the kind of move, the state the journal was left in, the layout
// on disk, and the state that loading the history must settle the record to.
struct SettleCase {
    const char* what;
    Move move;
    std::string_view state;
    Layout layout;
    std::string_view settled;
};
// Google Test prints a parameter through this overload when a case fails, so a failure is reported
// by the row's description alone.
void PrintTo(const SettleCase& c, std::ostream* os) {
    *os << c.what;
}

class SettleTest : public LibraryTest, public ::testing::WithParamInterface<SettleCase> {};

// Plants a record straight into the move journal over a prepared layout, then checks that
// history() settles it both in what it returns and in what it stores.
TEST_P(SettleTest, HistorySettlesAndWritesBack) {
    const SettleCase& c = GetParam();
    Entry entry = addFile("f.txt", "original");
    // A pending Trash move is journalled with the file's own address as its destination. Every
    // other Trash row points at the file's name in the Trash's files directory.
    const bool pendingTrash = c.move == Move::trash && c.state == moveState::pending;
    FileUrl destination = c.move == Move::filing
                              ? folder.appending("Filed").appending("Documents").appending("f.txt")
                          : pendingTrash ? entry.url
                                         : FileUrl::fromPath(trashFiles() + "/f.txt");
    // The destination's parents must exist for the rename and link below. For a pending Trash move
    // the parent is the connected folder itself.
    std::filesystem::create_directories(destination.parent().path);
    // Every Trash row gets an info file. For rows that were restoring, the end of the test checks
    // that it is gone exactly when the record settles as restored.
    const std::string info = trashInfo() + "/f.txt.trashinfo";
    if (c.move == Move::trash) {
        std::filesystem::create_directories(trashInfo());
        writeFile(info, "[Trash Info]\n");
    }
    // The "neither" layout moves the file outside both the folder and the destination instead of
    // deleting it.
    const std::string source = entry.url.path, away = temp / "away";
    switch (c.layout) {
        // Nothing to arrange: addFile left the file in the folder.
        case Layout::sourceOnly:
            break;
        case Layout::destinationOnly:
            ASSERT_EQ(::rename(source.c_str(), destination.path.c_str()), 0);
            break;
        // A second hard link gives one inode at both places, so settling cannot tell which side
        // the move stopped on.
        case Layout::both:
            ASSERT_EQ(::link(source.c_str(), destination.path.c_str()), 0);
            break;
        case Layout::neither:
            ASSERT_EQ(::rename(source.c_str(), away.c_str()), 0);
            break;
        case Layout::sourceEdited:
            writeFile(source, "edited after the crash");
            break;
        // The file is moved, then a new file with the same bytes is written under the old name.
        // Its bytes match but its inode does not, and the "restore with a copy in place" row
        // expects filed for it.
        case Layout::sourceCopy:
            ASSERT_EQ(::rename(source.c_str(), destination.path.c_str()), 0);
            writeFile(source, "original");
            break;
        // The source stays as it was. A different file now holds the destination name, so the move
        // could not have happened.
        case Layout::destinationOther:
            writeFile(destination.path, "someone else");
            break;
    }
    // Only Trash moves carry the Trash flag, set to true. A filing's flag stays empty.
    MoveRecord record = MoveRecord::make(entry, destination, c.state,
                                         c.move == Move::trash ? std::optional<bool>(true) : std::nullopt);
    // Written into the moves table directly, so no file is touched beyond the layout above.
    library->put(record, record.id.text(), Table::moves);

    auto history = library->history(folder);
    ASSERT_EQ(history.size(), 1u);
    // Settling may change the state only. Every other field must come back exactly as written.
    MoveRecord expected = record;
    expected.state = c.settled;
    EXPECT_EQ(history.front(), expected);
    EXPECT_EQ(onlyStored(), expected);
    // Only a Trash record that was restoring says anything about its info file. A finished
    // put-back removes it, and any other outcome leaves it.
    if (c.move == Move::trash && c.state == moveState::restoring) {
        EXPECT_EQ(exists(info), c.settled != moveState::restored);
    }

    // Settled records are final: a second load writes nothing, so it succeeds even when writes fail.
    RawDb raw(dbPath);
    raw.lockWrites();
    EXPECT_EQ(library->history(folder), std::vector<MoveRecord>{expected});
    raw.unlockWrites();
}

// Final states such as filed and checkTrash stay as they are, and a state the library does not
// know is kept verbatim rather than settled.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettleTest,
    ::testing::Values(
        SettleCase{"filing never renamed", Move::filing, moveState::pending, Layout::sourceOnly,
                   moveState::skipped},
        SettleCase{"filing renamed", Move::filing, moveState::pending, Layout::destinationOnly,
                   moveState::filed},
        SettleCase{"filing at both", Move::filing, moveState::pending, Layout::both, moveState::needsReview},
        SettleCase{"filing at neither", Move::filing, moveState::pending, Layout::neither,
                   moveState::needsReview},
        SettleCase{"filing blocked by another file", Move::filing, moveState::pending,
                   Layout::destinationOther, moveState::skipped},
        SettleCase{"filing edited after", Move::filing, moveState::pending, Layout::sourceEdited,
                   moveState::needsReview},
        SettleCase{"restore renamed back", Move::filing, moveState::restoring, Layout::sourceOnly,
                   moveState::restored},
        SettleCase{"restore never renamed", Move::filing, moveState::restoring, Layout::destinationOnly,
                   moveState::filed},
        SettleCase{"restore with a copy in place", Move::filing, moveState::restoring, Layout::sourceCopy,
                   moveState::filed},
        SettleCase{"restore at both", Move::filing, moveState::restoring, Layout::both,
                   moveState::needsReview},
        SettleCase{"trash never took it", Move::trash, moveState::pending, Layout::sourceOnly,
                   moveState::skipped},
        SettleCase{"trash took it", Move::trash, moveState::pending, Layout::neither, moveState::checkTrash},
        SettleCase{"trash left it changed", Move::trash, moveState::pending, Layout::sourceEdited,
                   moveState::checkTrash},
        SettleCase{"put back renamed", Move::trash, moveState::restoring, Layout::sourceOnly,
                   moveState::restored},
        SettleCase{"put back never renamed", Move::trash, moveState::restoring, Layout::destinationOnly,
                   moveState::trashed},
        SettleCase{"put back at neither", Move::trash, moveState::restoring, Layout::neither,
                   moveState::needsReview},
        SettleCase{"filed is final", Move::filing, moveState::filed, Layout::neither, moveState::filed},
        SettleCase{"check Trash is final", Move::trash, moveState::checkTrash, Layout::sourceOnly,
                   moveState::checkTrash},
        SettleCase{"unknown state is kept", Move::filing, "lost in space", Layout::sourceOnly,
                   "lost in space"}),
    CaseName());

// History lists only records of items directly in the folder. It orders them by date, newest
// first, and keeps stored order among equal dates.
TEST_F(LibraryTest, HistoryKeepsTheFolderSortedNewestFirstAndStable) {
    // Each record's destination is its path plus ".moved"; the date is overwritten after make() so
    // the ordering can be set.
    auto record = [&](const std::string& path, double date) {
        MoveRecord r = MoveRecord::make(entryFor(FileUrl::fromPath(path)), FileUrl::fromPath(path + ".moved"),
                                        moveState::filed);
        r.date = Instant{date};
        library->put(r, r.id.text(), Table::moves);
        return r;
    };
    EXPECT_TRUE(library->history(folder).empty());
    MoveRecord r1 = record(inbox + "/a", 100);
    // Outside the inbox altogether, so it is not listed.
    record(temp / "other/b", 200);
    MoveRecord r2 = record(inbox + "/c", 300);
    // The newest record, but in a subfolder: the expected list leaves it out, so items below the
    // folder are not part of its history.
    record(inbox + "/sub/d", 400);
    MoveRecord r3 = record(inbox + "/e", 100);
    // The "." and ".." segments normalise to a file directly in the inbox, so this record is
    // listed.
    MoveRecord r4 = record(inbox + "/./sub/../f", 50);
    // r1 and r3 share date 100 and keep their insertion order: 300, then 100 (r1), 100 (r3), then
    // 50.
    EXPECT_EQ(library->history(folder), (std::vector<MoveRecord>{r2, r1, r3, r4}));
    // The folder is matched after normalisation too: inbox/sub/.. names the inbox and finds the
    // same four records.
    EXPECT_EQ(library->history(FileUrl::fromPath(inbox + "/sub/..")).size(), 4u);
}

// Another program's row: the id in lower case as its key, and a Trash flag stored as false. Settling
// writes it back as the application writes every record, in one row.
TEST_F(LibraryTest, ASettledRecordIsStoredAsTheApplicationStoresRecords) {
    // A pending filing whose file never left the folder settles as skipped, which forces a
    // write-back of this foreign row.
    Entry entry = addFile("f.txt");
    MoveRecord record =
        MoveRecord::make(entry, folder.appending("Filed/Documents/f.txt"), moveState::pending);
    std::string key = record.id.text();
    // The row's key is the record id in lower case, as the other program stores it.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = encodeMoveRecord(record);
    // Inserted before the last character, the closing brace of the encoded JSON object, so the
    // value stays a valid object with one extra field.
    value.insert(value.size() - 1, ",\"isTrash\":false");
    RawDb raw(dbPath);
    raw.plant("moves", key, value);

    ASSERT_EQ(library->history(folder).size(), 1u);
    EXPECT_EQ(library->history(folder).front().state, moveState::skipped);
    // One row remains, so the lower-case row is replaced rather than joined by a second row.
    EXPECT_EQ(raw.count("SELECT count(*) FROM moves"), 1);
    // The remaining row has the id text exactly as the application writes it.
    EXPECT_EQ(raw.count("SELECT count(*) FROM moves WHERE key='" + record.id.text() + "'"), 1);
    // No stored value mentions isTrash any more, so the false flag is not carried over.
    EXPECT_EQ(raw.count("SELECT count(*) FROM moves WHERE instr(value, 'isTrash')"), 0);
}

// A settled record that cannot be written ends the load; the ones before stay settled.
TEST_F(LibraryTest, AFailedSettleWriteEndsTheLoad) {
    // A pending filing with its file still in the folder, so loading must write a settled state
    // back.
    Entry entry = addFile("f.txt");
    MoveRecord record =
        MoveRecord::make(entry, folder.appending("Filed/Documents/f.txt"), moveState::pending);
    library->put(record, record.id.text(), Table::moves);
    RawDb raw(dbPath);
    // The settle write fails, and the whole load fails with the library's save message instead of
    // returning unsettled records.
    raw.lockWrites();
    EXPECT_EQ(errorOf([&] { library->history(folder); }),
              "Could not save the local library: database is locked.");
    raw.unlockWrites();
    // The failed load left the stored record pending. Once writes are allowed, the next load
    // settles it as skipped.
    EXPECT_EQ(onlyStored().state, moveState::pending);
    EXPECT_EQ(library->history(folder).front().state, moveState::skipped);
}

// ---- Restoring --------------------------------------------------------------------------------------

struct RestoreTarget {
    // The id and folder handed to restore(). An arrange step may change either so the restore
    // misses the record.
    RecordId id;
    FileUrl folder;
};

// One row of the restore table. arrange changes the disk, the record or the target before
// restore() runs. message is the expected error text, empty when the restore succeeds. finalState
// is the state stored afterwards.
struct RestoreCase {
    const char* what;
    Filing filing;
    std::function<void(LibraryTest&, MoveRecord&, RestoreTarget&)> arrange;
    const char* message;
    std::string_view finalState;
};
void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.what;
}

// Exposes the fixture's protected members so that free arrange functions, which receive a
// LibraryTest&, can reach them through self().
class RestoreTest : public LibraryTest, public ::testing::WithParamInterface<RestoreCase> {
public:
    Library& lib() { return *library; }
    const std::string& inboxPath() const { return inbox; }
    const std::string& tempPath() const { return temp.path(); }
};

// The downcast holds because arrange is only called with the RestoreTest running the case.
RestoreTest& self(LibraryTest& t) {
    return static_cast<RestoreTest&>(t);
}

// Expected error texts, compared against what errorOf reports for restore().
const char* const notHere = "This action cannot be restored in the current folder.";
const char* const openTrash =
    "Open the Trash in your file manager. If the file is still there, restore it from there.";
const char* const movedOrChanged = "This file moved or changed. Check its location in your file manager.";
const char* const putBack =
    "Restore this item from the Trash in your file manager. Resolve any name conflict first.";
const char* const unavailable =
    "Original location unavailable. Resolve any name conflict in your file manager before retrying.";

void nothing(LibraryTest&, MoveRecord&, RestoreTarget&) {}
// A newcomer takes the original name, so moving the file back would have to replace it.
void takeTheName(LibraryTest& t, MoveRecord& r, RestoreTarget&) {
    writeFile(r.item.url.path, "newcomer");
}
// The file at the destination now differs from what was moved.
void editAtDestination(LibraryTest&, MoveRecord& r, RestoreTarget&) {
    writeFile(r.destination.path, "edited!");
}
// The destination name is left empty: the file is still there, but under another name.
void renameAtDestination(LibraryTest&, MoveRecord& r, RestoreTarget&) {
    ::rename(r.destination.path.c_str(), (r.destination.path + " (1)").c_str());
}
// Writes a changed record back into the journal so the library sees the change.
void store(LibraryTest& t, MoveRecord& r) {
    self(t).lib().put(r, r.id.text(), Table::moves);
}

std::vector<RestoreCase> restoreCases() {
    return {
        {"trashed", Filing::trash, nothing, "", moveState::restored},
        {"trashed name taken", Filing::trash, takeTheName, putBack, moveState::trashed},
        {"trashed edited in the Trash", Filing::trash, editAtDestination, openTrash, moveState::trashed},
        {"trashed gone from the Trash", Filing::trash, renameAtDestination, openTrash, moveState::trashed},
        {"filed", Filing::file, nothing, "", moveState::restored},
        {"archived", Filing::archive, nothing, "", moveState::restored},
        {"filed name taken", Filing::file, takeTheName, unavailable, moveState::filed},
        {"archived name taken", Filing::archive, takeTheName, unavailable, moveState::filed},
        {"filed edited", Filing::file, editAtDestination, movedOrChanged, moveState::filed},
        {"filed renamed in place", Filing::file, renameAtDestination, movedOrChanged, moveState::filed},
        {"folder became a link", Filing::file,
         [](LibraryTest& t, MoveRecord&, RestoreTarget&) {
             // The connected folder's path is now a symbolic link to the real folder.
             const std::string in = self(t).inboxPath();
             ::rename(in.c_str(), (in + ".real").c_str());
             ::symlink((in + ".real").c_str(), in.c_str());
         },
         "Reconnect the inbox folder.", moveState::filed},
        {"Filed became a link", Filing::file,
         [](LibraryTest& t, MoveRecord&, RestoreTarget&) {
             // Filed becomes a relative link to a sibling directory, so the destination's parent
             // is no longer a plain folder.
             const std::string in = self(t).inboxPath();
             ::rename((in + "/Filed").c_str(), (in + "/Filed.real").c_str());
             ::symlink("Filed.real", (in + "/Filed").c_str());
         },
         "The filing destination must be an accessible folder.", moveState::filed},
        {"destination elsewhere", Filing::file,
         [](LibraryTest& t, MoveRecord& r, RestoreTarget&) {
             // The file and the record both point at another subfolder of Filed, and the restore
             // refuses that destination.
             std::filesystem::create_directories(self(t).inboxPath() + "/Filed/Images");
             FileUrl elsewhere = FileUrl::fromPath(self(t).inboxPath() + "/Filed/Images/x.pdf");
             ::rename(r.destination.path.c_str(), elsewhere.path.c_str());
             r.destination = elsewhere;
             store(t, r);
         },
         "Review the saved destination.", moveState::filed},
        {"not restorable", Filing::file,
         [](LibraryTest& t, MoveRecord& r, RestoreTarget&) {
             // A skipped record offers no restore, whatever is on disk.
             r.state = moveState::skipped;
             store(t, r);
         },
         notHere, moveState::skipped},
        {"unknown id", Filing::file,
         [](LibraryTest&, MoveRecord&, RestoreTarget& to) { to.id = RecordId::random(); }, notHere,
         moveState::filed},
        {"another folder", Filing::trash,
         [](LibraryTest& t, MoveRecord&, RestoreTarget& to) {
             // The record exists, but the restore is asked for in a folder it does not belong to.
             makeDir(self(t).tempPath() + "/other");
             to.folder = FileUrl::fromPath(self(t).tempPath() + "/other");
         },
         notHere, moveState::trashed},
        {"restored twice", Filing::archive,
         [](LibraryTest& t, MoveRecord& r, RestoreTarget& to) { self(t).lib().restore(to.id, to.folder); },
         notHere, moveState::restored},
    };
}

// Moves one file, applies the row's arrangement, restores, and checks the error, the stored state,
// and the files on both sides.
TEST_P(RestoreTest, FollowsTheTable) {
    const RestoreCase& c = GetParam();
    Entry entry = addFile("x.pdf", "mine");
    library->move(entry, c.filing, folder);
    MoveRecord record = onlyStored();
    // Checked before arrange, so every refusal comes from the arrangement, not from the move.
    ASSERT_TRUE(record.isRestorable());
    RestoreTarget target{record.id, folder};
    c.arrange(*this, record, target);

    // The seam fires once restoring is journalled. At that point the record must already be
    // committed as restoring while the file is still at its destination.
    int journalled = 0;
    testSeams::afterJournal = [&](std::string_view state) {
        ++journalled;
        EXPECT_EQ(state, moveState::restoring);
        EXPECT_EQ(onlyStored().state, moveState::restoring);  // committed before the file moves back
        EXPECT_TRUE(exists(record.destination.path));
    };
    // errorOf gives the text of what restore() threw. Rows that succeed expect an empty text.
    EXPECT_EQ(errorOf([&] { library->restore(target.id, target.folder); }), c.message);

    MoveRecord after = onlyStored();
    EXPECT_EQ(after.state, c.finalState);
    // A restore changes state only. Id and date stay those of the original move.
    EXPECT_EQ(after.id, record.id);
    EXPECT_EQ(after.date, record.date);
    // Only a success or a refusal at the rename itself gets as far as journalling restoring. Every
    // earlier check refuses without touching the journal.
    const bool reachedRename =
        c.message == unavailable || c.message == putBack || std::string(c.message).empty();
    EXPECT_EQ(journalled, reachedRename && std::string(c.what) != "restored twice" ? 1 : 0);
    if (c.finalState == moveState::restored) {
        EXPECT_EQ(readFile(entry.url.path), "mine");
        EXPECT_FALSE(exists(record.destination.path));
        if (c.filing == Filing::trash) {
            EXPECT_FALSE(exists(trashInfo() + "/x.pdf.trashinfo"));
        }
    } else if (c.message == unavailable || c.message == putBack) {
        EXPECT_EQ(readFile(entry.url.path), "newcomer");
        EXPECT_EQ(readFile(record.destination.path), "mine");
        if (c.filing == Filing::trash) {
            EXPECT_TRUE(exists(trashInfo() + "/x.pdf.trashinfo"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RestoreTest, ::testing::ValuesIn(restoreCases()), CaseName());

// A file put at the destination between the check and the rename (or swapped in during the rename) is
// someone else's: it stays where it was found and the record keeps its state.
TEST_F(LibraryTest, ARestoreNeverCarriesBackAFileSwappedInMeanwhile) {
    // Every filing and timing pair runs in the same fixture, without clearing between runs.
    for (Filing filing : {Filing::file, Filing::trash}) {
        for (bool duringRename : {false, true}) {
            SCOPED_TRACE(std::string(rawValue(filing)) + (duringRename ? ", during the rename" : ", after the check"));
            // A distinct name per run keeps the four files and their records apart.
            const std::string name = std::string(duringRename ? "late" : "early") + std::string(rawValue(filing)) + ".pdf";
            Entry entry = addFile(name, "mine");
            library->move(entry, filing, folder);
            MoveRecord record;
            // Several records are stored by now, so this run's record is found by the file's
            // address.
            for (const MoveRecord& r : stored())
                if (r.item.url == entry.url) record = r;
            ASSERT_TRUE(record.isRestorable());
            // The moved file goes aside under ".mine", and a new file takes its destination name.
            const auto swap = [&] {
                ::rename(record.destination.path.c_str(), (record.destination.path + ".mine").c_str());
                writeFile(record.destination.path, "impostor");
            };
            // Either inside the rename step or right after the journal commit that follows the
            // checks.
            if (duringRename)
                testSeams::beforeCheckedRename = swap;
            else
                testSeams::afterJournal = [&](std::string_view) { swap(); };
            EXPECT_EQ(errorOf([&] { library->restore(record.id, folder); }),
                      filing == Filing::trash ? openTrash : movedOrChanged);
            testSeams::afterJournal = nullptr;
            testSeams::beforeCheckedRename = nullptr;
            // Nothing came back, the impostor stays where it was found, and the record keeps its
            // state.
            EXPECT_FALSE(exists(entry.url.path));
            EXPECT_EQ(readFile(record.destination.path), "impostor");
            for (const MoveRecord& r : stored()) {
                if (r.id == record.id) {
                    EXPECT_EQ(r.state, record.state);
                }
            }
        }
    }
}

// ---- The Trash after the fact ------------------------------------------------------------------------

// A move to the Trash whose outcome never reached the journal is found in the Trash by the info file
// written for it and the file's identity; one that cannot be found stays "check Trash".
TEST_F(LibraryTest, AnInterruptedTrashMoveIsFoundInTheTrashAndCanBeUndone) {
    // One way an interrupted Trash move can be found on load, and what it must settle to.
    struct Case {
        const char* what;
        std::string_view state;  // as the journal was left
        bool sameFile;           // the Trash holds the file itself, not another of its name and origin
        std::string_view settled;
    };
    // The first row must settle as trashed; the third, another file with the same bytes, must stay
    // checkTrash.
    const Case cases[] = {
        {"pending", moveState::pending, true, moveState::trashed},
        {"settled by an older version", moveState::checkTrash, true, moveState::trashed},
        {"another file from the same place", moveState::pending, false, moveState::checkTrash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A name with a space, "#" and "%" checks that addresses are encoded and matched
        // correctly.
        Entry entry = addFile("x y#%.pdf", "mine");
        // The same name, or a new file put in its place with the same bytes.
        const FileUrl inTrash = FileUrl::fromPath(trashFile(entry.url).path);
        if (!c.sameFile) {
            ::unlink(inTrash.path.c_str());
            writeFile(inTrash.path, "mine");  // same name, same bytes, another file
        }
        // Journalled as an interrupted Trash move records it: the destination is still the file's
        // own address.
        MoveRecord record = MoveRecord::make(entry, entry.url, c.state, true);
        library->put(record, record.id.text(), Table::moves);

        const MoveRecord settled = library->history(folder).at(0);
        EXPECT_EQ(settled.state, c.settled);
        // Only a record found in the Trash gets the Trash address as its destination. Otherwise
        // the recorded address stays.
        EXPECT_EQ(settled.destination, c.settled == moveState::trashed ? inTrash : entry.url);
        EXPECT_EQ(onlyStored(), settled);
        // Only a record settled as restorable is taken back, and the file must return with its
        // bytes.
        if (settled.isRestorable()) {
            library->restore(settled.id, folder);
            EXPECT_EQ(readFile(entry.url.path), "mine");
        }
        // The journal, the Trash and the file are removed so the next case starts from nothing.
        library->clear(folder);
        std::filesystem::remove_all(home + "/.local/share/Trash");
        std::filesystem::remove(entry.url.path);
    }
}

// Emptied from the Trash, or put back by a file manager: the record says so and offers no Undo. A
// trash that cannot be reached says nothing, and the record stays restorable.
TEST_F(LibraryTest, AFileThatLeftTheTrashByOtherMeansIsGone) {
    // One way a file leaves the Trash after a completed move, and the state a load settles it to.
    struct Case {
        const char* what;
        std::function<void(const FileUrl& inTrash)> arrange;
        std::string_view settled;
    };
    // A missing or replaced file settles as gone. A Trash that cannot be reached, or a file still
    // there, stays trashed.
    const Case cases[] = {
        {"emptied", [](const FileUrl& t) { ::unlink(t.path.c_str()); }, moveState::gone},
        {"another file in its place",
         [](const FileUrl& t) {
             ::unlink(t.path.c_str());
             writeFile(t.path, "another");
         },
         moveState::gone},
        {"trash out of reach", [](const FileUrl& t) { std::filesystem::remove_all(t.parent().path); },
         moveState::trashed},
        {"still there", [](const FileUrl&) {}, moveState::trashed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry = addFile("x.pdf", "mine");
        // move() returns the file's place in the Trash, which each case then changes.
        const FileUrl inTrash = library->move(entry, Filing::trash, folder);
        c.arrange(inTrash);
        const MoveRecord settled = library->history(folder).at(0);
        EXPECT_EQ(settled.state, c.settled);
        // Only a trashed record can be restored; gone offers no Undo.
        EXPECT_EQ(settled.isRestorable(), c.settled == moveState::trashed);
        EXPECT_EQ(onlyStored().state, c.settled);
        library->clear(folder);
        std::filesystem::remove_all(home + "/.local/share/Trash");
    }
}

// ---- Keeping both on the way back, whole actions, folders made for a move ---------------------------

TEST_F(LibraryTest, AFileWhoseNameIsTakenCanBeRestoredUnderTheNextFreeName) {
    // Runs once for each filing, with the folder and journal cleared after each run.
    for (Filing filing : allFilings) {
        SCOPED_TRACE(std::string(rawValue(filing)));
        Entry entry = addFile("cv.docx", "mine");
        library->move(entry, filing, folder);
        const MoveRecord record = onlyStored();
        // No free name is offered while the file's own name is free.
        EXPECT_EQ(library->freeRestoreName(record.id, folder), std::nullopt);  // its own name is free
        writeFile(inbox + "/cv.docx", "newer");
        writeFile(inbox + "/cv (1).docx", "another");
        // The original name and " (1)" before the extension are taken, so the next free name is cv
        // (2).docx.
        EXPECT_EQ(library->freeRestoreName(record.id, folder), "cv (2).docx");
        // A plain restore still refuses once the name is taken.
        EXPECT_EQ(errorOf([&] { library->restore(record.id, folder); }),
                  filing == Filing::trash ? putBack : unavailable);

        std::vector<std::string> journalled;
        // Records the restoredAs name in the stored record each time restoring is journalled.
        testSeams::afterJournal = [&](std::string_view) {
            journalled.push_back(onlyStored().restoredAs ? onlyStored().restoredAs->fileName() : "");
        };
        // The third argument restores under the free name. The returned address is where the file
        // landed.
        EXPECT_EQ(library->restore(record.id, folder, true).path, inbox + "/cv (2).docx");
        testSeams::afterJournal = nullptr;
        // Journalled once, and the record committed at that point names no restoredAs.
        EXPECT_EQ(journalled, std::vector<std::string>{""});
        EXPECT_EQ(readFile(inbox + "/cv (2).docx"), "mine");
        EXPECT_EQ(readFile(inbox + "/cv.docx"), "newer");
        EXPECT_EQ(readFile(inbox + "/cv (1).docx"), "another");
        const MoveRecord restored = onlyStored();
        EXPECT_EQ(restored.state, moveState::restored);
        EXPECT_EQ(restored.restoredPlace().path, inbox + "/cv (2).docx");
        library->clear(folder);
        // All three names are removed so the next filing starts with the name free.
        for (const char* name : {"cv.docx", "cv (1).docx", "cv (2).docx"}) ::unlink((inbox + "/" + name).c_str());
    }
}

// A restore under a free name cut short is settled by where the journal said it was going.
TEST_F(LibraryTest, ARestoreUnderAFreeNameCutShortIsSettled) {
    // Builds an interrupted restore by hand: restoring with restoredAs cv (1).docx, and the file
    // already at that name.
    Entry entry = addFile("cv.docx", "mine");
    library->move(entry, Filing::file, folder);
    MoveRecord record = onlyStored();
    // The original name is taken, so the journalled free name is where the record must look.
    writeFile(inbox + "/cv.docx", "newer");
    record.state = moveState::restoring;
    record.restoredAs = folder.appending("cv (1).docx");
    library->put(record, record.id.text(), Table::moves);
    ASSERT_EQ(::rename(record.destination.path.c_str(), (inbox + "/cv (1).docx").c_str()), 0);
    // Found at the free name, the record settles as restored even though cv.docx holds another
    // file.
    EXPECT_EQ(library->history(folder).at(0).state, moveState::restored);
}

// Restoring an action covers only the records moved under its id. A refused file is reported with
// its address and reason, and the others still go back.
TEST_F(LibraryTest, AWholeActionIsRestoredTogetherAndEveryFileThatStaysSaysWhy) {
    const RecordId action = RecordId::random(), other = RecordId::random();
    // Three files share the action id. d.pdf belongs to another action, and e.pdf has none.
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) library->move(addFile(name, name), Filing::trash, folder, action);
    library->move(addFile("d.pdf", "d"), Filing::trash, folder, other);
    library->move(addFile("e.pdf", "e"), Filing::trash, folder);
    // c.pdf's name is taken, so that file cannot be put back from the Trash.
    writeFile(inbox + "/c.pdf", "newcomer");

    // Two of the three return, and the refusal names c.pdf with the Trash put-back message.
    const Library::ActionRestore outcome = library->restoreAction(action, folder);
    EXPECT_EQ(outcome.restored, 2);
    const std::vector<Library::ActionRestore::Refusal> stayed{{folder.appending("c.pdf"), putBack}};
    EXPECT_EQ(outcome.refusals, stayed);
    EXPECT_EQ(readFile(inbox + "/a.pdf"), "a.pdf");
    EXPECT_EQ(readFile(inbox + "/b.pdf"), "b.pdf");
    EXPECT_EQ(readFile(inbox + "/c.pdf"), "newcomer");
    // Files of other actions, or of none, stay in the Trash.
    EXPECT_FALSE(exists(inbox + "/d.pdf"));
    EXPECT_FALSE(exists(inbox + "/e.pdf"));
    int restored = 0;
    for (const MoveRecord& r : library->history(folder)) restored += r.state == moveState::restored;
    EXPECT_EQ(restored, 2);
    // Nothing left to take back in it: a second undo does nothing.
    EXPECT_EQ(library->restoreAction(action, folder).restored, 0);
}

// Undoing the last file filed into a folder this application made takes the empty folder along; a
// folder the user made, one that still holds something, or one replaced since stays.
TEST_F(LibraryTest, TheLastFileToGoBackTakesTheFoldersMadeForItAlong) {
    Entry first = addFile("a.pdf", "a"), second = addFile("b.pdf", "b");
    library->move(first, Filing::file, folder);
    library->move(second, Filing::file, folder);
    auto idOf = [&](const Entry& entry) {
        for (const MoveRecord& r : stored())
            if (r.item.url == entry.url) return r.id;
        return RecordId{};
    };
    // Filed/Documents still holds b.pdf, so it stays after a.pdf goes back.
    library->restore(idOf(first), folder);
    EXPECT_TRUE(exists(inbox + "/Filed/Documents"));  // b.pdf is still there
    library->restore(idOf(second), folder);
    // Both Filed and Documents were made by the moves and are empty now, so both go.
    EXPECT_FALSE(exists(inbox + "/Filed"));

    Entry archived = addFile("z.zip", "z", Kind::archives);
    library->move(archived, Filing::archive, folder);
    // The archive folder now holds a file of the user's, so it stays after the restore.
    writeFile(inbox + "/Tarnwick Archive/notes.txt", "the user's");
    library->restore(idOf(archived), folder);
    EXPECT_TRUE(exists(inbox + "/Tarnwick Archive/notes.txt"));

    // Made by the user before the move: stays, empty.
    makeDir(inbox + "/Filed");
    Entry image = addFile("p.png", "p", Kind::images);
    library->move(image, Filing::file, folder);
    library->restore(idOf(image), folder);
    // Images was made by the move and is removed. Filed existed before the move and stays, even
    // empty.
    EXPECT_FALSE(exists(inbox + "/Filed/Images"));
    EXPECT_TRUE(exists(inbox + "/Filed"));

    // Replaced by another folder of the same name since: not the folder that was made.
    Entry video = addFile("v.mp4", "v", Kind::media);
    library->move(video, Filing::file, folder);
    // The made folder is renamed away and a new Media folder is created, and the file moves into
    // it. The path is the same but the folder is not the one that was made.
    ASSERT_EQ(::rename((inbox + "/Filed/Media").c_str(), (inbox + "/Media.old").c_str()), 0);
    makeDir(inbox + "/Filed/Media");
    ASSERT_EQ(::rename((inbox + "/Media.old/v.mp4").c_str(), (inbox + "/Filed/Media/v.mp4").c_str()), 0);
    library->restore(idOf(video), folder);
    EXPECT_TRUE(exists(inbox + "/Filed/Media"));
}

// ---- Clearing --------------------------------------------------------------------------------------

TEST_F(LibraryTest, ClearForgetsOnlyTheFolderAndTouchesNoFile) {
    Entry filed = addFile("filed.pdf");
    library->move(filed, Filing::file, folder);
    Entry waiting = addFile("waiting.pdf");
    // A pending record, so clearing must first settle it by writing.
    MoveRecord pending =
        MoveRecord::make(waiting, folder.appending("Tarnwick Archive/waiting.pdf"), moveState::pending);
    library->put(pending, pending.id.text(), Table::moves);
    // A cache row for this folder, which clearing must remove too.
    library->put(std::vector<Entry>{waiting}, folder.path, Table::cache);

    makeDir(temp / "other");
    const FileUrl other = FileUrl::fromPath(temp / "other");
    writeFile(temp / "other/o.txt", "o");
    // Another folder with its own journal record and cache row, which clearing this folder must
    // keep.
    library->move(entryFor(other.appending("o.txt")), Filing::archive, other);
    library->put(std::vector<Entry>{waiting}, other.path, Table::cache);

    {
        // The pending record is settled (written) before anything is deleted.
        RawDb raw(dbPath);
        raw.lockWrites();
        // With writes refused, the clear fails while settling the pending record and reports the
        // save message.
        EXPECT_EQ(errorOf([&] { library->clear(folder); }),
                  "Could not save the local library: database is locked.");
        raw.unlockWrites();
        // Settles the pending record while writes are allowed, so the next clear has only
        // deletions to do.
        library->history(folder);
        raw.lockWrites();
        // Now the failure comes from deleting, and is reported as a failed clear.
        EXPECT_EQ(errorOf([&] { library->clear(folder); }), "Could not clear history.");
        raw.unlockWrites();
        // Neither failed clear removed anything.
        EXPECT_EQ(library->history(folder).size(), 2u);
    }

    library->clear(folder);
    EXPECT_TRUE(library->history(folder).empty());
    EXPECT_TRUE(library->entries(folder).empty());
    EXPECT_EQ(library->history(other).size(), 1u);
    EXPECT_EQ(library->entries(other).size(), 1u);
    // Clearing forgets records only: the filed file, the waiting file and the other folder's
    // archived file all stay on disk.
    EXPECT_TRUE(exists(inbox + "/Filed/Documents/filed.pdf"));
    EXPECT_TRUE(exists(waiting.url.path));
    EXPECT_TRUE(exists(temp / "other/Tarnwick Archive/o.txt"));
}

}  // namespace
}  // namespace tarnwick::test
