// SPDX-License-Identifier: GPL-3.0-or-later
// Moves and restores cut short: killed between the journal write and the file operation, or unable to
// write the journal at all. The next history load settles what is left, and no file is lost or doubled.
#include "library_fixture.h"

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

namespace tarnwick::test {
namespace {

// A failed journal write says what went wrong: here another connection's lock, or a file size limit.
const char* const saveLocked = "Could not save the local library: database is locked.";
const char* const saveIoError = "Could not save the local library: disk I/O error.";

struct CrashCase {
    const char* what;
    Filing filing;
    bool restore;
    std::string_view interrupted;
    std::string_view settled;
    bool afterTrashInfo = false;  // killed once the trash info is written, not after the journal write
};
void PrintTo(const CrashCase& c, std::ostream* os) {
    *os << c.what;
}

class CrashTest : public LibraryTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(CrashTest, AKilledProcessIsSettledByTheNextHistory) {
    const CrashCase& c = GetParam();
    Entry entry = addFile("x y#%.pdf", "mine");
    std::optional<MoveRecord> before;
    if (c.restore) {
        library->move(entry, c.filing, folder);
        before = onlyStored();
    }
    // The child opens its own connection; none is carried across fork.
    library.reset();
    int status = 0;
    std::string out = inChild(
        [&] {
            Library child(FileUrl::fromPath(dbPath));
            auto stop = [] { ::kill(::getpid(), SIGKILL); };
            if (c.afterTrashInfo)
                testSeams::afterTrashInfo = stop;
            else
                testSeams::afterJournal = [stop](std::string_view) { stop(); };
            if (before)
                child.restore(before->id, folder);
            else
                child.move(entry, c.filing, folder);
            return std::string("not stopped");
        },
        &status);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << out;

    library = std::make_unique<Library>(FileUrl::fromPath(dbPath));
    EXPECT_EQ(onlyStored().state, c.interrupted);
    auto history = library->history(folder);
    ASSERT_EQ(history.size(), 1u);
    const MoveRecord& record = history.front();
    EXPECT_EQ(record.state, c.settled);
    EXPECT_EQ(onlyStored().state, c.settled);

    // Exactly one copy, where the record says.
    const bool atSource = exists(entry.url.path);
    const bool atDestination = record.destination != entry.url && exists(record.destination.path);
    EXPECT_NE(atSource, atDestination);
    EXPECT_EQ(atSource, c.settled == moveState::skipped);
    if (record.isRestorable()) {
        library->restore(record.id, folder);
        EXPECT_EQ(readFile(entry.url.path), "mine");
    }
    if (c.filing == Filing::trash) {
        std::error_code ignored;
        EXPECT_EQ(std::filesystem::is_empty(trashFiles(), ignored) || !exists(trashFiles()), true);
        EXPECT_EQ(std::filesystem::is_empty(trashInfo(), ignored) || !exists(trashInfo()), true);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CrashTest,
    ::testing::Values(
        CrashCase{"filing", Filing::file, false, moveState::pending, moveState::skipped},
        CrashCase{"archiving", Filing::archive, false, moveState::pending, moveState::skipped},
        CrashCase{"trashing", Filing::trash, false, moveState::pending, moveState::skipped},
        CrashCase{"trashing_after_its_info", Filing::trash, false, moveState::pending, moveState::skipped,
                  true},
        CrashCase{"restoring_filed", Filing::file, true, moveState::restoring, moveState::filed},
        CrashCase{"restoring_trashed", Filing::trash, true, moveState::restoring, moveState::trashed}),
    [](const auto& info) { return std::string(info.param.what); });

// A real write error (the file size limit) on the first journal write: nothing moves.
class JournalRefusedTest : public LibraryTest, public ::testing::WithParamInterface<Filing> {};

TEST_P(JournalRefusedTest, TheFileStaysWhenPendingCannotBeWritten) {
    Entry entry = addFile("x.pdf", "mine");
    library.reset();
    std::string message = inChild([&] {
        Library child(FileUrl::fromPath(dbPath));
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
        child.move(entry, GetParam(), folder);
        return std::string("the write succeeded");
    });
    EXPECT_EQ(message, saveIoError);
    library = std::make_unique<Library>(FileUrl::fromPath(dbPath));
    EXPECT_TRUE(library->history(folder).empty());
    EXPECT_EQ(readFile(entry.url.path), "mine");
    EXPECT_FALSE(exists(inbox + "/Filed/Documents/x.pdf"));
    EXPECT_FALSE(exists(trashFiles() + "/x.pdf"));
}

INSTANTIATE_TEST_SUITE_P(Filings, JournalRefusedTest, ::testing::ValuesIn(allFilings));

// The outcome cannot be written after the file moved: the error is the library's, and the record left
// behind still leads the next history load to the file.
struct OutcomeCase {
    const char* what;
    Filing filing;
    bool restore;
    std::string_view left;
    std::string_view settled;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.what;
}

class OutcomeLostTest : public LibraryTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeLostTest, TheRecordStillLeadsToTheFile) {
    const OutcomeCase& c = GetParam();
    Entry entry = addFile("x.pdf", "mine");
    std::optional<MoveRecord> before;
    if (c.restore) {
        library->move(entry, c.filing, folder);
        before = onlyStored();
    }
    RawDb raw(dbPath);
    testSeams::afterJournal = [&](std::string_view) { raw.lockWrites(); };
    EXPECT_EQ(errorOf([&] {
                  if (before)
                      library->restore(before->id, folder);
                  else
                      library->move(entry, c.filing, folder);
              }),
              saveLocked);
    raw.unlockWrites();
    testSeams::afterJournal = nullptr;

    EXPECT_EQ(onlyStored().state, c.left);
    MoveRecord settled = library->history(folder).at(0);
    EXPECT_EQ(settled.state, c.settled);
    if (c.settled == moveState::filed) {
        EXPECT_EQ(readFile(settled.destination.path), "mine");
    }
    if (c.settled == moveState::restored) {
        EXPECT_EQ(readFile(entry.url.path), "mine");
    }
    if (c.settled == moveState::trashed) {
        EXPECT_EQ(settled.destination.path, trashFiles() + "/x.pdf");
        library->restore(settled.id, folder);
        EXPECT_EQ(readFile(entry.url.path), "mine");
        EXPECT_FALSE(exists(trashInfo() + "/x.pdf.trashinfo"));
    }
    // A put back whose outcome was lost still leaves no stale entry in the file managers' Trash view.
    if (c.restore && c.filing == Filing::trash) {
        EXPECT_FALSE(exists(trashInfo() + "/x.pdf.trashinfo"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OutcomeLostTest,
    ::testing::Values(
        OutcomeCase{"filing", Filing::file, false, moveState::pending, moveState::filed},
        // Found in the Trash by the info file written for it, and restorable again.
        OutcomeCase{"trashing", Filing::trash, false, moveState::pending, moveState::trashed},
        OutcomeCase{"restoring_filed", Filing::file, true, moveState::restoring, moveState::restored},
        OutcomeCase{"restoring_trashed", Filing::trash, true, moveState::restoring, moveState::restored}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tarnwick::test
