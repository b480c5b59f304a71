#include "library_fixture.h"

#include "records/record_json.h"
#include "records/tarnwick_error.h"

#include <cctype>
#include <filesystem>

namespace tarnwick::test {
namespace {

// ---- Settling interrupted moves -------------------------------------------------------------------

enum class Move { filing, trash };
enum class Layout {
    sourceOnly,        // the file is still in the connected folder
    destinationOnly,   // the file is at the recorded destination only
    both,              // the same file at both places (a second hard link)
    neither,           // the file is gone from both places
    sourceEdited,      // still in the folder, but changed there
    sourceCopy,        // at the destination, and a copy (another inode) back in the folder
    destinationOther,  // in the folder, and another file of that name at the destination
};

struct SettleCase {
    const char* what;
    Move move;
    std::string_view state;
    Layout layout;
    std::string_view settled;
};
void PrintTo(const SettleCase& c, std::ostream* os) {
    *os << c.what;
}

class SettleTest : public LibraryTest, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(SettleTest, HistorySettlesAndWritesBack) {
    const SettleCase& c = GetParam();
    Entry entry = addFile("f.txt", "original");
    const bool pendingTrash = c.move == Move::trash && c.state == moveState::pending;
    FileUrl destination = c.move == Move::filing
                              ? folder.appending("Filed").appending("Documents").appending("f.txt")
                          : pendingTrash ? entry.url
                                         : FileUrl::fromPath(trashFiles() + "/f.txt");
    std::filesystem::create_directories(destination.parent().path);
    const std::string info = trashInfo() + "/f.txt.trashinfo";
    if (c.move == Move::trash) {
        std::filesystem::create_directories(trashInfo());
        writeFile(info, "[Trash Info]\n");
    }
    const std::string source = entry.url.path, away = temp / "away";
    switch (c.layout) {
        case Layout::sourceOnly:
            break;
        case Layout::destinationOnly:
            ASSERT_EQ(::rename(source.c_str(), destination.path.c_str()), 0);
            break;
        case Layout::both:
            ASSERT_EQ(::link(source.c_str(), destination.path.c_str()), 0);
            break;
        case Layout::neither:
            ASSERT_EQ(::rename(source.c_str(), away.c_str()), 0);
            break;
        case Layout::sourceEdited:
            writeFile(source, "edited after the crash");
            break;
        case Layout::sourceCopy:
            ASSERT_EQ(::rename(source.c_str(), destination.path.c_str()), 0);
            writeFile(source, "original");
            break;
        case Layout::destinationOther:
            writeFile(destination.path, "someone else");
            break;
    }
    MoveRecord record = MoveRecord::make(entry, destination, c.state,
                                         c.move == Move::trash ? std::optional<bool>(true) : std::nullopt);
    library->put(record, record.id.text(), Table::moves);

    auto history = library->history(folder);
    ASSERT_EQ(history.size(), 1u);
    MoveRecord expected = record;
    expected.state = c.settled;
    EXPECT_EQ(history.front(), expected);
    EXPECT_EQ(onlyStored(), expected);
    if (c.move == Move::trash && c.state == moveState::restoring) {
        EXPECT_EQ(exists(info), c.settled != moveState::restored);
    }

    // Settled records are final: a second load writes nothing, so it succeeds even when writes fail.
    RawDb raw(dbPath);
    raw.lockWrites();
    EXPECT_EQ(library->history(folder), std::vector<MoveRecord>{expected});
    raw.unlockWrites();
}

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

TEST_F(LibraryTest, HistoryKeepsTheFolderSortedNewestFirstAndStable) {
    auto record = [&](const std::string& path, double date) {
        MoveRecord r = MoveRecord::make(entryFor(FileUrl::fromPath(path)), FileUrl::fromPath(path + ".moved"),
                                        moveState::filed);
        r.date = Instant{date};
        library->put(r, r.id.text(), Table::moves);
        return r;
    };
    EXPECT_TRUE(library->history(folder).empty());
    MoveRecord r1 = record(inbox + "/a", 100);
    record(temp / "other/b", 200);
    MoveRecord r2 = record(inbox + "/c", 300);
    record(inbox + "/sub/d", 400);
    MoveRecord r3 = record(inbox + "/e", 100);
    MoveRecord r4 = record(inbox + "/./sub/../f", 50);
    EXPECT_EQ(library->history(folder), (std::vector<MoveRecord>{r2, r1, r3, r4}));
    EXPECT_EQ(library->history(FileUrl::fromPath(inbox + "/sub/..")).size(), 4u);
}

// Another program's row: the id in lower case as its key, and a Trash flag stored as false. Settling
// writes it back as the application writes every record, in one row.
TEST_F(LibraryTest, ASettledRecordIsStoredAsTheApplicationStoresRecords) {
    Entry entry = addFile("f.txt");
    MoveRecord record =
        MoveRecord::make(entry, folder.appending("Filed/Documents/f.txt"), moveState::pending);
    std::string key = record.id.text();
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = encodeMoveRecord(record);
    value.insert(value.size() - 1, ",\"isTrash\":false");
    RawDb raw(dbPath);
    raw.plant("moves", key, value);

    ASSERT_EQ(library->history(folder).size(), 1u);
    EXPECT_EQ(library->history(folder).front().state, moveState::skipped);
    EXPECT_EQ(raw.count("SELECT count(*) FROM moves"), 1);
    EXPECT_EQ(raw.count("SELECT count(*) FROM moves WHERE key='" + record.id.text() + "'"), 1);
    EXPECT_EQ(raw.count("SELECT count(*) FROM moves WHERE instr(value, 'isTrash')"), 0);
}

// A settled record that cannot be written ends the load; the ones before stay settled.
TEST_F(LibraryTest, AFailedSettleWriteEndsTheLoad) {
    Entry entry = addFile("f.txt");
    MoveRecord record =
        MoveRecord::make(entry, folder.appending("Filed/Documents/f.txt"), moveState::pending);
    library->put(record, record.id.text(), Table::moves);
    RawDb raw(dbPath);
    raw.lockWrites();
    EXPECT_EQ(errorOf([&] { library->history(folder); }),
              "Could not save the local library: database is locked.");
    raw.unlockWrites();
    EXPECT_EQ(onlyStored().state, moveState::pending);
    EXPECT_EQ(library->history(folder).front().state, moveState::skipped);
}

// ---- Restoring --------------------------------------------------------------------------------------

struct RestoreTarget {
    RecordId id;
    FileUrl folder;
};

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

class RestoreTest : public LibraryTest, public ::testing::WithParamInterface<RestoreCase> {
public:
    Library& lib() { return *library; }
    const std::string& inboxPath() const { return inbox; }
    const std::string& tempPath() const { return temp.path(); }
};

RestoreTest& self(LibraryTest& t) {
    return static_cast<RestoreTest&>(t);
}

const char* const notHere = "This action cannot be restored in the current folder.";
const char* const openTrash =
    "Open the Trash in your file manager. If the file is still there, restore it from there.";
const char* const movedOrChanged = "This file moved or changed. Check its location in your file manager.";
const char* const putBack =
    "Restore this item from the Trash in your file manager. Resolve any name conflict first.";
const char* const unavailable =
    "Original location unavailable. Resolve any name conflict in your file manager before retrying.";

void nothing(LibraryTest&, MoveRecord&, RestoreTarget&) {}
void takeTheName(LibraryTest& t, MoveRecord& r, RestoreTarget&) {
    writeFile(r.item.url.path, "newcomer");
}
void editAtDestination(LibraryTest&, MoveRecord& r, RestoreTarget&) {
    writeFile(r.destination.path, "edited!");
}
void renameAtDestination(LibraryTest&, MoveRecord& r, RestoreTarget&) {
    ::rename(r.destination.path.c_str(), (r.destination.path + " (1)").c_str());
}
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
             const std::string in = self(t).inboxPath();
             ::rename(in.c_str(), (in + ".real").c_str());
             ::symlink((in + ".real").c_str(), in.c_str());
         },
         "Reconnect the inbox folder.", moveState::filed},
        {"Filed became a link", Filing::file,
         [](LibraryTest& t, MoveRecord&, RestoreTarget&) {
             const std::string in = self(t).inboxPath();
             ::rename((in + "/Filed").c_str(), (in + "/Filed.real").c_str());
             ::symlink("Filed.real", (in + "/Filed").c_str());
         },
         "The filing destination must be an accessible folder.", moveState::filed},
        {"destination elsewhere", Filing::file,
         [](LibraryTest& t, MoveRecord& r, RestoreTarget&) {
             std::filesystem::create_directories(self(t).inboxPath() + "/Filed/Images");
             FileUrl elsewhere = FileUrl::fromPath(self(t).inboxPath() + "/Filed/Images/x.pdf");
             ::rename(r.destination.path.c_str(), elsewhere.path.c_str());
             r.destination = elsewhere;
             store(t, r);
         },
         "Review the saved destination.", moveState::filed},
        {"not restorable", Filing::file,
         [](LibraryTest& t, MoveRecord& r, RestoreTarget&) {
             r.state = moveState::skipped;
             store(t, r);
         },
         notHere, moveState::skipped},
        {"unknown id", Filing::file,
         [](LibraryTest&, MoveRecord&, RestoreTarget& to) { to.id = RecordId::random(); }, notHere,
         moveState::filed},
        {"another folder", Filing::trash,
         [](LibraryTest& t, MoveRecord&, RestoreTarget& to) {
             makeDir(self(t).tempPath() + "/other");
             to.folder = FileUrl::fromPath(self(t).tempPath() + "/other");
         },
         notHere, moveState::trashed},
        {"restored twice", Filing::archive,
         [](LibraryTest& t, MoveRecord& r, RestoreTarget& to) { self(t).lib().restore(to.id, to.folder); },
         notHere, moveState::restored},
    };
}

TEST_P(RestoreTest, FollowsTheTable) {
    const RestoreCase& c = GetParam();
    Entry entry = addFile("x.pdf", "mine");
    library->move(entry, c.filing, folder);
    MoveRecord record = onlyStored();
    ASSERT_TRUE(record.isRestorable());
    RestoreTarget target{record.id, folder};
    c.arrange(*this, record, target);

    int journalled = 0;
    testSeams::afterJournal = [&](std::string_view state) {
        ++journalled;
        EXPECT_EQ(state, moveState::restoring);
        EXPECT_EQ(onlyStored().state, moveState::restoring);  // committed before the file moves back
        EXPECT_TRUE(exists(record.destination.path));
    };
    EXPECT_EQ(errorOf([&] { library->restore(target.id, target.folder); }), c.message);

    MoveRecord after = onlyStored();
    EXPECT_EQ(after.state, c.finalState);
    EXPECT_EQ(after.id, record.id);
    EXPECT_EQ(after.date, record.date);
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
    for (Filing filing : {Filing::file, Filing::trash}) {
        for (bool duringRename : {false, true}) {
            SCOPED_TRACE(std::string(rawValue(filing)) + (duringRename ? ", during the rename" : ", after the check"));
            const std::string name = std::string(duringRename ? "late" : "early") + std::string(rawValue(filing)) + ".pdf";
            Entry entry = addFile(name, "mine");
            library->move(entry, filing, folder);
            MoveRecord record;
            for (const MoveRecord& r : stored())
                if (r.item.url == entry.url) record = r;
            ASSERT_TRUE(record.isRestorable());
            const auto swap = [&] {
                ::rename(record.destination.path.c_str(), (record.destination.path + ".mine").c_str());
                writeFile(record.destination.path, "impostor");
            };
            if (duringRename)
                testSeams::beforeCheckedRename = swap;
            else
                testSeams::afterJournal = [&](std::string_view) { swap(); };
            EXPECT_EQ(errorOf([&] { library->restore(record.id, folder); }),
                      filing == Filing::trash ? openTrash : movedOrChanged);
            testSeams::afterJournal = nullptr;
            testSeams::beforeCheckedRename = nullptr;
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

// ---- Clearing --------------------------------------------------------------------------------------

TEST_F(LibraryTest, ClearForgetsOnlyTheFolderAndTouchesNoFile) {
    Entry filed = addFile("filed.pdf");
    library->move(filed, Filing::file, folder);
    Entry waiting = addFile("waiting.pdf");
    MoveRecord pending =
        MoveRecord::make(waiting, folder.appending("Tarnwick Archive/waiting.pdf"), moveState::pending);
    library->put(pending, pending.id.text(), Table::moves);
    library->put(std::vector<Entry>{waiting}, folder.path, Table::cache);

    makeDir(temp / "other");
    const FileUrl other = FileUrl::fromPath(temp / "other");
    writeFile(temp / "other/o.txt", "o");
    library->move(entryFor(other.appending("o.txt")), Filing::archive, other);
    library->put(std::vector<Entry>{waiting}, other.path, Table::cache);

    {
        // The pending record is settled (written) before anything is deleted.
        RawDb raw(dbPath);
        raw.lockWrites();
        EXPECT_EQ(errorOf([&] { library->clear(folder); }),
                  "Could not save the local library: database is locked.");
        raw.unlockWrites();
        library->history(folder);
        raw.lockWrites();
        EXPECT_EQ(errorOf([&] { library->clear(folder); }), "Could not clear history.");
        raw.unlockWrites();
        EXPECT_EQ(library->history(folder).size(), 2u);
    }

    library->clear(folder);
    EXPECT_TRUE(library->history(folder).empty());
    EXPECT_TRUE(library->entries(folder).empty());
    EXPECT_EQ(library->history(other).size(), 1u);
    EXPECT_EQ(library->entries(other).size(), 1u);
    EXPECT_TRUE(exists(inbox + "/Filed/Documents/filed.pdf"));
    EXPECT_TRUE(exists(waiting.url.path));
    EXPECT_TRUE(exists(temp / "other/Tarnwick Archive/o.txt"));
}

}  // namespace
}  // namespace tarnwick::test
