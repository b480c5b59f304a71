// SPDX-License-Identifier: GPL-3.0-or-later
// The activity area over a real library's journal, and one whole filing through the widgets: select,
// confirm, see the record, undo.
#include "library/library.h"
#include "ui/activity/activity_area.h"
#include "ui/activity/history_delegate.h"
#include "ui/display_text.h"
#include "ui/files/file_area.h"
#include "ui/files/file_list_model.h"
#include "ui/files/filing_confirmation.h"
#include "ui/view_state.h"
#include "ui_fixture.h"
#include "workspace/app_paths.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <gmock/gmock.h>

namespace tarnwick {
namespace {

using ::testing::ElementsAre;

// Clicks a history row's painted "Undo" button.
void clickUndo(HistoryListView& list, int row) {
    // The row is scrolled into view first so that visualRect gives on-screen coordinates. undoRect
    // derives the painted button's area from the row's rectangle, and the click goes to its centre
    // in viewport coordinates.
    const QModelIndex index = list.model()->index(row, 0);
    list.scrollTo(index);
    const QPoint centre = HistoryDelegate::undoRect(list.visualRect(index)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

TEST(ActivityArea, EmptyHistorySaysWhereItStarts) {
    test::PrivateHome home;
    Workspace w;
    ActivityArea area(w);
    area.resize(700, 400);
    area.show();
    // With no records, the stacked widget shows the page named "activityEmpty".
    EXPECT_EQ(area.findChild<QStackedWidget*>()->currentWidget()->objectName(), "activityEmpty");
    const auto texts = area.findChild<QWidget*>("activityEmpty")->findChildren<QLabel*>();
    QStringList shown;
    for (QLabel* label : texts) shown << label->text();
    EXPECT_TRUE(shown.contains("Your filing history starts here"));
    EXPECT_TRUE(shown.contains("Files you move in this workspace can be restored here."));
}

TEST(ActivityArea, RowsDescribeEachRecordAndOfferUndoOnlyForMovesThatCanBeTakenBack) {
    test::ScopedLocaleAndZone clock;
    test::PrivateHome home;
    // Records journalled earlier in the folder, one per state that a settled journal holds.
    const std::vector<std::pair<std::string, std::string>> records{{"filed", "Filed/Documents"},
                                                                   {"trashed", ".local/share/Trash/files"},
                                                                   {"restored", "Tarnwick Archive"},
                                                                   {"skipped", ""},
                                                                   {"check Trash", ""},
                                                                   {"needs review", "Filed/Images"}};
    // Each record is dated one unit earlier than the record before it, so the expected order below
    // is the order in which the records are put, with descending dates.
    double date = 700000000;
    {
        // The Library lives in its own block, so it is destroyed before the Workspace is made over
        // the same journal file.
        Library library(FileUrl::fromPath(libraryFile().toStdString()));
        for (const auto& [state, place] : records) {
            Entry item = test::makeEntry({state + ".txt"}, home.downloads().path());
            // An empty place means the record's destination is its own source, as for a file that
            // did not move.
            const FileUrl destination =
                place.empty()
                    ? item.url
                    : FileUrl::fromPath(home.downloads().path() + "/" + place + "/" + state + ".txt");
            MoveRecord record = MoveRecord::make(item, destination, state);
            // Both trash states are flagged as trash moves. Only "trashed" is expected to offer
            // Undo.
            if (state == "trashed" || state == "check Trash") record.isTrash = true;
            record.date.sinceReference = date--;
            library.put(record, record.id.text(), Table::moves);
        }
    }
    Workspace w;
    home.start(w);
    ActivityArea area(w);
    // The Fatal tester aborts on any breach of the model contract while the test runs, not only
    // while it is being checked.
    QAbstractItemModelTester modelTester(area.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    area.resize(700, 400);
    area.show();
    const HistoryModel& model = *area.model();
    ASSERT_EQ(model.rowCount(), 6);
    std::vector<std::string> details;
    std::vector<bool> undo;
    for (int row = 0; row < model.rowCount(); ++row) {
        details.push_back(model.index(row).data(HistoryModel::DetailsRole).toString().toStdString());
        undo.push_back(model.index(row).data(HistoryModel::UndoRole).toBool());
    }
    EXPECT_THAT(
        details,
        ElementsAre("Filed · Documents · 8 Mar 2023 20:26", "Trashed · Trash · 8 Mar 2023 20:26",
                    "Restored · Tarnwick Archive · 8 Mar 2023 20:26",
                    "Skipped · Downloads · 8 Mar 2023 20:26", "Check Trash · Downloads · 8 Mar 2023 20:26",
                    "Needs Review · Images · 8 Mar 2023 20:26"));
    // Only the filed and trashed records can be taken back. Restored, skipped, "check Trash" and
    // "needs review" records cannot.
    EXPECT_THAT(undo, ElementsAre(true, true, false, false, false, false));
    EXPECT_EQ(model.index(0).data().toString(), "filed.txt");

    // The keyboard reaches "Undo" too, and only where it is offered.
    HistoryListView& list = *area.list();
    list.setFocus();
    list.setCurrentIndex(model.index(2));  // restored
    // Return on the restored row must start nothing, while Return on the filed row starts a
    // restore. The final wait keeps that restore from outliving the test.
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_FALSE(w.acting());
    list.setCurrentIndex(model.index(0));  // filed
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_TRUE(w.acting());
    ASSERT_TRUE(test::waitUntil([&] { return !w.acting() && !w.scanning(); }));
}

// The file area, the activity area and the confirmation over one workspace in a private home, as the
// window puts them together.
class FilingFlow : public ::testing::Test {
protected:
    // The files are written before home.start so that the first scan lists them. The two areas
    // split the window into top and bottom halves so each has room to lay out its rows.
    void SetUp() override {
        test::writeFile(home.downloads() / "report.txt", "quarterly numbers");
        test::writeFile(home.downloads() / "other.txt", "something else");
        home.start(w);
        window.resize(900, 900);
        files->setGeometry(0, 0, 900, 450);
        activity->setGeometry(0, 450, 900, 450);
        window.show();
    }
    // Waits for the workspace to go idle so that no move or scan is still running when the members
    // are destroyed.
    void TearDown() override { EXPECT_TRUE(test::waitIdle(w)); }

    FileUrl url(const char* name) const { return FileUrl::fromPath(home.downloads() / name); }
    // Returns nullopt when the file is not listed, which is how the tests below see that a file
    // was moved away.
    std::optional<int> rowOf(const char* name) const { return files->model()->rowOf(url(name)); }
    void clickFile(const char* name) {
        const std::optional<int> row = rowOf(name);
        ASSERT_TRUE(row) << name;
        test::clickRow(*files->list(), *row);
    }
    QAbstractButton* actionButton(const char* name) const {
        return files->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // Clicks an action bar button and confirms with the dialog's first button, which must read `confirm`.
    void fileWith(const char* button, const char* confirm) {
        actionButton(button)->click();
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked.front().prompt.buttons.front(), confirm);
        prompter.answer(0);
    }

    test::PrivateHome home;
    Workspace w;
    ViewState view;
    test::AnsweringPrompter prompter;
    QWidget window;
    // Members are built in declaration order, so home and w exist before the widgets that use
    // them. The areas and the confirmation are owned by `window`, which deletes them when the
    // fixture goes. The testers are declared after the widgets because they need the models to
    // exist already.
    FileArea* files = new FileArea(w, view, &window);
    ActivityArea* activity = new ActivityArea(w, &window);
    FilingConfirmation* confirmation = new FilingConfirmation(w, prompter, &window);
    QAbstractItemModelTester listTester{files->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester historyTester{activity->model(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Select a file, confirm "File by type", find it filed and journalled, undo, find it back.
TEST_F(FilingFlow, FileByTypeThenUndo) {
    const FileListModel& model = *files->model();
    clickFile("report.txt");
    fileWith("fileButton", "File by type · 1 selected");

    // The wait ends only once both the move and the rescan are finished and the journal holds the
    // one new record.
    ASSERT_TRUE(test::waitUntil([&] { return !w.acting() && !w.scanning() && w.history().size() == 1; }));
    EXPECT_TRUE(test::exists(home.downloads() / "Filed/Documents/report.txt"));
    EXPECT_FALSE(rowOf("report.txt"));
    EXPECT_TRUE(w.selection().empty());
    const HistoryModel& history = *activity->model();
    ASSERT_EQ(history.rowCount(), 1);
    EXPECT_EQ(history.index(0).data().toString(), "report.txt");
    EXPECT_TRUE(
        history.index(0).data(HistoryModel::DetailsRole).toString().startsWith("Filed · Documents · "));

    clickUndo(*activity->list(), 0);
    // The restore has started but not yet finished, which is when the row's Undo must show as
    // disabled.
    ASSERT_TRUE(w.acting()) << "the undo button started a restore";
    EXPECT_FALSE(history.index(0).data(HistoryModel::UndoEnabledRole).toBool())
        << "no undo while a restore runs";
    ASSERT_TRUE(test::waitUntil([&] { return !w.acting() && !w.scanning() && rowOf("report.txt"); }));
    EXPECT_TRUE(test::exists(home.downloads() / "report.txt"));
    ASSERT_EQ(history.rowCount(), 1);
    EXPECT_TRUE(history.index(0).data(HistoryModel::DetailsRole).toString().startsWith("Restored · "));
    EXPECT_FALSE(history.index(0).data(HistoryModel::UndoRole).toBool());
    // After the undo, both files are listed again.
    EXPECT_EQ(model.rowCount(), 2);
}

// Move to Trash and back: the file returns to its place, and the Trash keeps neither the file nor its
// information file. What the user had selected meanwhile stays selected.
TEST_F(FilingFlow, MoveToTrashThenUndo) {
    const std::string trash = home / ".local/share/Trash";
    clickFile("report.txt");
    fileWith("trashButton", "Move to Trash · 1 selected");
    ASSERT_TRUE(test::waitUntil([&] { return !w.acting() && !w.scanning() && w.history().size() == 1; }));
    EXPECT_FALSE(test::exists(home.downloads() / "report.txt"));
    EXPECT_TRUE(test::exists(trash + "/files/report.txt"));
    EXPECT_TRUE(test::exists(trash + "/info/report.txt.trashinfo"));
    EXPECT_TRUE(
        activity->model()->index(0).data(HistoryModel::DetailsRole).toString().startsWith("Trashed · "));

    // A different file is selected before the undo, to check that the restore does not replace the
    // user's selection.
    clickFile("other.txt");
    ASSERT_EQ(test::selectedUrls(w), UrlSet{url("other.txt")});
    clickUndo(*activity->list(), 0);
    ASSERT_TRUE(w.acting());
    ASSERT_TRUE(test::waitUntil([&] { return !w.acting() && !w.scanning() && rowOf("report.txt"); }));
    EXPECT_EQ(test::readFile(home.downloads() / "report.txt"), "quarterly numbers");
    EXPECT_FALSE(test::exists(trash + "/files/report.txt"));
    EXPECT_FALSE(test::exists(trash + "/info/report.txt.trashinfo"));
    EXPECT_TRUE(
        activity->model()->index(0).data(HistoryModel::DetailsRole).toString().startsWith("Restored · "));
    EXPECT_EQ(test::selectedUrls(w), UrlSet{url("other.txt")});
    // The view's selection must match the workspace's by row too. report.txt's return can move
    // other.txt to another row.
    const QModelIndexList selected = files->list()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), *rowOf("other.txt"));
}

// While a batch of moves runs, nothing else can be filed or undone: not from the action bar, not from
// any history row.
TEST_F(FilingFlow, WhileMovesRunTheActionBarAndEveryUndoAreDisabled) {
    clickFile("report.txt");
    fileWith("fileButton", "File by type · 1 selected");
    ASSERT_TRUE(test::waitUntil([&] { return !w.acting() && !w.scanning() && w.history().size() == 1; }));
    const HistoryModel& history = *activity->model();
    ASSERT_TRUE(history.index(0).data(HistoryModel::UndoEnabledRole).toBool());

    const std::vector<const char*> bar{"trashButton", "archiveButton", "fileButton"};
    struct Seen {
        std::vector<bool> barEnabled;
        bool undoEnabled;
    };
    std::vector<Seen> whileActing;
    // Records the widgets' state on each change of acting that turns it on. The later check that
    // exactly one entry was recorded means the blocked click and key press below began no second
    // batch.
    QObject::connect(&w, &Workspace::actingChanged, &window, [&] {
        if (!w.acting()) return;
        Seen seen;
        for (const char* name : bar) seen.barEnabled.push_back(actionButton(name)->isEnabled());
        seen.undoEnabled = history.index(0).data(HistoryModel::UndoEnabledRole).toBool();
        whileActing.push_back(seen);
    });
    clickFile("other.txt");
    fileWith("archiveButton", "Archive · 1 selected");
    // The checks run right after the confirmation, while the archive batch is still acting.
    ASSERT_TRUE(w.acting());
    for (const char* name : bar) EXPECT_FALSE(actionButton(name)->isEnabled()) << name;
    for (int row = 0; row < history.rowCount(); ++row)
        EXPECT_FALSE(history.index(row).data(HistoryModel::UndoEnabledRole).toBool()) << row;
    // Neither a click nor the keyboard on the first record starts anything while the batch runs.
    clickUndo(*activity->list(), 0);
    activity->list()->setFocus();
    activity->list()->setCurrentIndex(history.index(0));
    QTest::keyClick(activity->list(), Qt::Key_Return);

    // Two records and the first file still filed show that neither the click nor the Return key
    // undid anything during the batch.
    ASSERT_TRUE(test::waitUntil([&] { return !w.acting() && !w.scanning() && w.history().size() == 2; }));
    EXPECT_TRUE(test::exists(home.downloads() / "Filed/Documents/report.txt")) << "the first move stays";
    EXPECT_TRUE(test::exists(home.downloads() / "Tarnwick Archive/other.txt"));
    ASSERT_EQ(whileActing.size(), 1u);
    EXPECT_EQ(whileActing[0].barEnabled, std::vector<bool>(bar.size(), false));
    EXPECT_FALSE(whileActing[0].undoEnabled);
    // Once the batch ends, every row offers Undo again.
    for (int row = 0; row < history.rowCount(); ++row)
        EXPECT_TRUE(history.index(row).data(HistoryModel::UndoEnabledRole).toBool()) << row;
}

// Assistive technologies get each record as a list item and its "Undo" as a push button they can press.
TEST(ActivityArea, UndoIsAPushButtonForAssistiveTechnologies) {
    test::PrivateHome home;
    const test::FolderPath& live = home.downloads();
    test::writeFile(live / "kept.txt", "kept");
    test::writeFile(live / "moved.txt", "moved");
    Workspace w;
    home.start(w);
    // Each file is archived in its own batch, with a wait in between, so that the journal ends up
    // with two separate records.
    for (const char* name : {"kept.txt", "moved.txt"}) {
        test::selectUrls(w, UrlSet{FileUrl::fromPath(live / name)});
        w.applyFiling(Filing::archive);
        ASSERT_TRUE(test::waitUntil([&] { return !w.acting() && !w.scanning(); }));
    }
    // Restore "kept.txt" (the older record), so one row offers Undo and one does not.
    w.restoreMove(w.history()[1]);
    ASSERT_TRUE(
        test::waitUntil([&] { return !w.acting() && !w.scanning() && w.history()[1].state == "restored"; }));

    ActivityArea area(w);
    area.resize(700, 400);
    area.show();
    // Each accessible list item stands for one history row. A row's Undo, when offered, is its
    // only child.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(area.list());
    ASSERT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* moved = list->child(0);
    QAccessibleInterface* kept = list->child(1);
    EXPECT_EQ(moved->role(), QAccessible::ListItem);
    EXPECT_TRUE(moved->text(QAccessible::Name).startsWith("moved.txt, Filed · Tarnwick Archive · "));
    EXPECT_EQ(list->indexOfChild(kept), 1);
    EXPECT_EQ(kept->childCount(), 0) << "a restored record offers no Undo";
    ASSERT_EQ(moved->childCount(), 1);
    QAccessibleInterface* undo = moved->child(0);
    EXPECT_EQ(undo->role(), QAccessible::Button);
    EXPECT_EQ(undo->text(QAccessible::Name), "Undo");
    EXPECT_EQ(undo->parent(), moved);
    EXPECT_FALSE(undo->state().disabled);
    // The button's accessible rectangle must lie inside its row's, so that assistive tools place
    // it on the right row.
    EXPECT_TRUE(moved->rect().contains(undo->rect()));

    // Pressing through the accessible action starts the restore, just as a mouse click would.
    // While the restore runs, the button reports disabled and offers no actions.
    undo->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(w.acting()) << "pressing Undo started the restore";
    EXPECT_TRUE(undo->state().disabled) << "no Undo while a restore runs";
    EXPECT_TRUE(undo->actionInterface()->actionNames().isEmpty());
    ASSERT_TRUE(
        test::waitUntil([&] { return !w.acting() && !w.scanning() && test::exists(live / "moved.txt"); }));
    // Once the restore is done, the moved row no longer exposes an Undo child.
    EXPECT_EQ(list->child(0)->childCount(), 0);
}

}  // namespace
}  // namespace tarnwick
