// SPDX-License-Identifier: GPL-3.0-or-later
// Filing a selection (the keep-one guard, the re-check of retained copies, the failure report) and
// undoing a move.
#include "workspace_fixture.h"

#include "support/refused_moves.h"

#include <QFile>

#include <filesystem>

namespace tarnwick {
namespace {

using test::exists;
using test::WorkspaceTest;
using test::writeFile;

// The exact refusal text that problem() is compared against when every copy of a group would
// leave.
const QString keepOne = QStringLiteral("Keep one file from each matching group in the inbox.");

class FilingTest : public WorkspaceTest {
protected:
    // a.txt and b.txt share content and form the one duplicate group; c.txt is unique. The
    // assertion makes the group's presence a precondition of every test here.
    void SetUp() override {
        writeFile(inbox + "/a.txt", "same content");
        writeFile(inbox + "/b.txt", "same content");
        writeFile(inbox + "/c.txt", "other");
        startInInbox();
        ASSERT_EQ(w->duplicateSets().size(), 1u);
    }
    // The place Filing::file puts a .txt file.
    std::string filed(const std::string& name) const { return inbox + "/Filed/Documents/" + name; }
};


TEST_F(FilingTest, ArchivingOrTrashingEveryCopyOfAGroupIsRefusedButFilingMovesThem) {
    // Archive and trash of both copies are refused before any job starts: acting() stays false and
    // nothing moves. The problem is cleared so the next pass checks a fresh result.
    for (Filing filing : {Filing::archive, Filing::trash}) {
        select({"a.txt", "b.txt"});
        w->applyFiling(filing);
        EXPECT_EQ(w->problem(), keepOne);
        EXPECT_FALSE(w->acting());
        EXPECT_TRUE(exists(inbox + "/a.txt") && exists(inbox + "/b.txt"));
        w->setProblem(std::nullopt);
    }
    select({"a.txt", "b.txt"});
    w->applyFiling(Filing::file);
    EXPECT_TRUE(w->acting());
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w->problem());
    EXPECT_TRUE(exists(filed("a.txt")) && exists(filed("b.txt")));
    // After a filing finishes, the selection is emptied and the moved rows leave the list.
    EXPECT_TRUE(w->selection().empty());
    EXPECT_EQ(rowNames(), std::vector<std::string>{"c.txt"});
}

// The retained copy changes between the review and the confirmation.
struct RetainedChange {
    const char* name;
    void (*change)(const std::string& path);

    // Makes gtest print the case's name instead of the raw bytes of the struct.
    friend void PrintTo(const RetainedChange& c, std::ostream* os) { *os << c.name; }
};

class RetainedCopyTest : public FilingTest, public ::testing::WithParamInterface<RetainedChange> {};

TEST_P(RetainedCopyTest, AChangedRetainedCopyStopsTheMoveOfItsDuplicate) {
    // b.txt changes after the fixture's scan. Trashing a.txt alone passes the keep-one guard
    // because b.txt would stay, so the refusal has to come from checking b.txt again when the move
    // runs.
    GetParam().change(inbox + "/b.txt");
    select({"a.txt"});
    w->applyFiling(Filing::trash);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(w->problem(),
              QStringLiteral("The retained copy of a.txt changed. Refresh and review the group."));
    EXPECT_TRUE(exists(inbox + "/a.txt"));
    // A refused move leaves nothing in history to undo.
    EXPECT_TRUE(w->history().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RetainedCopyTest,
    ::testing::Values(
        RetainedChange{"Edited", [](const std::string& path) { writeFile(path, "same content, edited"); }},
        RetainedChange{"Deleted", [](const std::string& path) { std::filesystem::remove(path); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Opening, reading and closing the retained copy must not count as a change.
TEST_F(FilingTest, RetainedCopyThatWasOnlyReadStillLetsItsDuplicateGo) {
    QFile copy(QString::fromStdString(inbox + "/b.txt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "same content");
    copy.close();
    select({"a.txt"});
    w->applyFiling(Filing::archive);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w->problem());
    EXPECT_TRUE(exists(inbox + "/Tarnwick Archive/a.txt"));
    EXPECT_TRUE(exists(inbox + "/b.txt"));
}

TEST_F(FilingTest, ReportShowsThreeFailuresAndCountsTheRest) {
    std::vector<std::string> names = {"d.txt", "e.txt", "f.txt", "g.txt"};
    for (const auto& name : names) writeFile(inbox + "/" + name, name);
    // While `refused` lives, moves of these four names fail.
    const test::RefusedMoves refused({names.begin(), names.end()});  // every one of these four stays
    w->refresh();
    ASSERT_TRUE(waitIdle());
    // Six files are chosen and four fail, so the report shows three failures and counts the
    // fourth. a.txt may still go because b.txt stays.
    select({"c.txt", "d.txt", "e.txt", "f.txt", "g.txt", "a.txt"});
    w->applyFiling(Filing::file);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(w->problem());
    const QStringList lines = w->problem()->split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("Could not move "))) << lines[i].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("And 1 more."));
    EXPECT_TRUE(exists(filed("a.txt")) && exists(filed("c.txt")));
    EXPECT_EQ(test::readFile(inbox + "/d.txt"), "d.txt");
    // The selection is emptied even when some moves failed.
    EXPECT_TRUE(w->selection().empty());
}

TEST_F(FilingTest, ANameInAFailureCannotForgeLinesOfTheReport) {
    // Two names that each pretend to end the report; the file system refuses to move both.
    const std::vector<std::string> names = {"x.txt\nAnd 9 more.", "invoice_\u202Efdp.sh"};
    for (const std::string& name : names) writeFile(inbox + "/" + name, name);
    const test::RefusedMoves refused({names.begin(), names.end()});
    w->refresh();
    ASSERT_TRUE(waitIdle());
    select({names[0], names[1]});
    w->applyFiling(Filing::archive);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(w->problem());
    const QStringList lines = w->problem()->split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << w->problem()->toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "Could not move x.txt\\u000AAnd 9 more.. Check for a name conflict or permission change.")));
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "Could not move invoice_\\u202Efdp.sh. Check for a name conflict or permission change.")));
}

TEST_F(FilingTest, UndoBringsAFiledFileBackAndIsIgnoredWhileAnActionRuns) {
    select({"c.txt"});
    w->applyFiling(Filing::file);
    ASSERT_TRUE(waitIdle());
    ASSERT_FALSE(w->history().empty());
    const MoveRecord record = w->history().front();
    EXPECT_EQ(record.state, "filed");

    select({"a.txt"});
    w->applyFiling(Filing::file);
    ASSERT_TRUE(w->acting());
    // The first undo is a no-op because acting() is still true, so c.txt stays filed.
    w->restoreMove(record);  // ignored: the filing batch is still running
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(exists(filed("c.txt")));

    // Once idle, the undo runs as its own job and brings c.txt back as a row.
    w->restoreMove(record);
    EXPECT_TRUE(w->acting());
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w->problem());
    EXPECT_TRUE(exists(inbox + "/c.txt"));
    EXPECT_FALSE(exists(filed("c.txt")));
    EXPECT_TRUE(hasRow("c.txt"));

    w->restoreMove(record);  // already restored: the library refuses
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(w->problem(), QStringLiteral("This action cannot be restored in the current folder."));
}

TEST_F(FilingTest, AMoveKeepsItsUndoWhenTheListCannotBeStoredAfterIt) {
    // As if the disk were full when the list is stored; the journal's own writes still go through.
    runSql("CREATE TRIGGER full BEFORE INSERT ON cache BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END;"
           "CREATE TRIGGER fullToo BEFORE UPDATE ON cache BEGIN SELECT RAISE(FAIL, 'database or disk is full'); END;");
    select({"c.txt"});
    w->applyFiling(Filing::file);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(w->status(), QStringLiteral("Scan interrupted"));
    ASSERT_TRUE(w->problem());
    // Even with the scan interrupted, the move is in history and can still be undone.
    ASSERT_EQ(w->history().size(), 1u) << "the recorded move is listed";
    EXPECT_TRUE(w->history().front().isRestorable());
    EXPECT_FALSE(hasRow("c.txt"));
}

TEST_F(FilingTest, AFilingConfirmedBeforeARescanMovesOnlyWhatItShowed) {
    // The choice is taken when the confirmation is asked for; the rows it was taken from change after.
    select({"a.txt"});
    // The choice is taken now. applyFiling(choice) later moves only these rows, whatever a rescan
    // shows by then.
    const FilingChoice choice = w->chosenForFiling(Filing::trash);
    ASSERT_FALSE(choice.refusal);
    ASSERT_EQ(choice.chosen.size(), 1u);
    // b.txt, the retained copy, is edited and seen by a scan; the rows no longer group the two.
    writeFile(inbox + "/b.txt", "edited");
    w->refresh();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(w->duplicateSets().empty());
    w->applyFiling(choice);
    ASSERT_TRUE(waitIdle());
    // Although the rescan no longer groups the two files, the move still checks b.txt against the
    // choice and refuses.
    EXPECT_EQ(w->problem(), QStringLiteral("The retained copy of a.txt changed. Refresh and review the group."));
    EXPECT_TRUE(exists(inbox + "/a.txt")) << "the last copy of its content stays";
}

TEST_F(FilingTest, ChoosingAFolderWhileAnActionRunsDoesNothing) {
    select({"c.txt"});
    w->applyFiling(Filing::file);
    ASSERT_TRUE(w->acting());
    const auto panelsShown = panels.size();
    // The answer points at another folder, so a panel that was wrongly shown would switch folders
    // and fail the last check.
    answer = QString::fromStdString(root_.path());
    w->chooseFolder();
    w->forgetFolder();
    EXPECT_EQ(panels.size(), panelsShown);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(w->folder()->path, inbox);
}

}  // namespace
}  // namespace tarnwick
