// The activity area over a real library's journal, and one whole filing through the widgets: select,
// confirm, see the record, undo.
#include "library/library.h"
#include "workspace/app_paths.h"
#include "ui/activity_area.h"
#include "ui/display_text.h"
#include "ui/file_area.h"
#include "ui/file_list_model.h"
#include "ui/filing_confirmation.h"
#include "ui/view_state.h"
#include "ui_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <gmock/gmock.h>

namespace tarnwick {
namespace {

using ::testing::ElementsAre;

// Clicks a history row's painted "Undo" button.
void clickUndo(HistoryListView& list, int row) {
    const QModelIndex index = list.model()->index(row, 0);
    list.scrollTo(index);
    const QPoint centre = HistoryDelegate::undoRect(list.visualRect(index)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

TEST(ActivityArea, EmptyHistorySaysWhereItStarts) {
    test::LiveWorkspace live;
    Workspace w;
    ActivityArea area(w);
    area.resize(700, 400);
    area.show();
    EXPECT_EQ(area.findChild<QStackedWidget*>()->currentWidget()->objectName(), "activityEmpty");
    const auto texts = area.findChild<QWidget*>("activityEmpty")->findChildren<QLabel*>();
    QStringList shown;
    for (QLabel* label : texts) shown << label->text();
    EXPECT_TRUE(shown.contains("Your filing history starts here"));
    EXPECT_TRUE(shown.contains("Files you move in this workspace can be restored here."));
}

TEST(ActivityArea, RowsDescribeEachRecordAndOfferUndoOnlyForMovesThatCanBeTakenBack) {
    test::LiveWorkspace live;
    // Records journalled earlier in the folder, one per state that a settled journal holds.
    const std::vector<std::pair<std::string, std::string>> records{{"filed", "Filed/Documents"},
                                                                   {"trashed", ".local/share/Trash/files"},
                                                                   {"restored", "Tarnwick Archive"},
                                                                   {"skipped", ""},
                                                                   {"check Trash", ""},
                                                                   {"needs review", "Filed/Images"}};
    double date = 700000000;
    {
        Library library(FileUrl::fromPath(libraryFile().toStdString()));
        for (const auto& [state, place] : records) {
            Entry item = test::makeEntry({state + ".txt"}, live.folder());
            const FileUrl destination =
                place.empty() ? item.url
                              : FileUrl::fromPath(live.folder() + "/" + place + "/" + state + ".txt");
            MoveRecord record = MoveRecord::make(item, destination, state);
            if (state == "trashed" || state == "check Trash") record.isTrash = true;
            record.date.sinceReference = date--;
            library.put(record, record.id.text(), Table::moves);
        }
    }
    Workspace w;
    live.start(w);
    ActivityArea area(w);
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
    const auto when = [](double at) { return " · " + dateText(Instant{at}).toStdString(); };
    EXPECT_THAT(
        details,
        ElementsAre("Filed · Documents" + when(700000000), "Trashed · Trash" + when(699999999),
                    "Restored · Tarnwick Archive" + when(699999998), "Skipped · Downloads" + when(699999997),
                    "Check Trash · Downloads" + when(699999996), "Needs Review · Images" + when(699999995)));
    EXPECT_THAT(undo, ElementsAre(true, true, false, false, false, false));
    EXPECT_EQ(model.index(0).data().toString(), "filed.txt");

    // The keyboard reaches "Undo" too, and only where it is offered.
    HistoryListView& list = *area.list();
    list.setFocus();
    list.setCurrentIndex(model.index(2));  // restored
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_FALSE(w.acting());
    list.setCurrentIndex(model.index(0));  // filed
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_TRUE(w.acting());
    ASSERT_TRUE(test::waitUntil([&] { return !w.acting() && !w.scanning(); }));
}

// The whole way through the widgets: select a file, confirm "File by type", find it filed and
// journalled, undo, find it back.
TEST(FilingFlow, FileByTypeThenUndo) {
    test::LiveWorkspace live;
    test::writeFile(live / "report.txt", "quarterly numbers");
    test::writeFile(live / "other.txt", "something else");
    Workspace w;
    live.start(w);
    ViewState view;
    test::FakePrompter prompter;
    QWidget window;
    auto* files = new FileArea(w, view, &window);
    auto* activity = new ActivityArea(w, &window);
    new FilingConfirmation(w, prompter, &window);
    window.resize(900, 900);
    files->setGeometry(0, 0, 900, 450);
    activity->setGeometry(0, 450, 900, 450);
    window.show();

    const FileListModel& model = *files->model();
    std::optional<int> row = model.rowOf(FileUrl::fromPath(live / "report.txt"));
    ASSERT_TRUE(row);
    test::clickRow(*files->list(), *row);
    files->findChild<QPushButton*>("fileButton")->click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked.front().prompt.buttons.front(), "File by type · 1 selected");
    prompter.answer(0);

    ASSERT_TRUE(test::waitUntil([&] { return !w.acting() && !w.scanning() && w.history().size() == 1; }));
    EXPECT_TRUE(test::exists(live / "Filed/Documents/report.txt"));
    EXPECT_FALSE(model.rowOf(FileUrl::fromPath(live / "report.txt")));
    EXPECT_TRUE(w.selection().empty());
    const HistoryModel& history = *activity->model();
    ASSERT_EQ(history.rowCount(), 1);
    EXPECT_EQ(history.index(0).data().toString(), "report.txt");
    EXPECT_TRUE(
        history.index(0).data(HistoryModel::DetailsRole).toString().startsWith("Filed · Documents · "));

    clickUndo(*activity->list(), 0);
    ASSERT_TRUE(w.acting()) << "the undo button started a restore";
    EXPECT_FALSE(history.index(0).data(HistoryModel::UndoEnabledRole).toBool())
        << "no undo while a restore runs";
    ASSERT_TRUE(test::waitUntil([&] {
        return !w.acting() && !w.scanning() &&
               model.rowOf(FileUrl::fromPath(live / "report.txt")).has_value();
    }));
    EXPECT_TRUE(test::exists(live / "report.txt"));
    ASSERT_EQ(history.rowCount(), 1);
    EXPECT_TRUE(history.index(0).data(HistoryModel::DetailsRole).toString().startsWith("Restored · "));
    EXPECT_FALSE(history.index(0).data(HistoryModel::UndoRole).toBool());
}

}  // namespace
}  // namespace tarnwick
