// SPDX-License-Identifier: GPL-3.0-or-later
// The file area over a workspace fed with entries: the inspector rule, search with selection pruning,
// the action bar, the grouped duplicates list, row texts, name order and the empty states.
#include "ui/files/file_area.h"
#include "ui/files/file_list_model.h"
#include "ui/files/provenance_inspector.h"
#include "ui/view_state.h"
#include "ui_fixture.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gmock/gmock.h>

namespace tarnwick {
namespace {

using test::clickRow;
using test::EntrySpec;
using test::makeEntries;
using test::shownTexts;
using test::urlOf;
using ::testing::ElementsAre;

// Each test gets its own private home, workspace, view state and a shown area built over the
// workspace and view, so clicks and key presses reach real widgets and nothing carries over
// between tests.
class FileAreaTest : public ::testing::Test {
protected:
    FileAreaTest() {
        area.resize(900, 500);
        area.show();
    }

    // A missing child records a failure that carries its object name, and the null is still
    // returned, so the caller's next dereference ends the test.
    template <class T>
    T* find(const char* name) {
        T* child = area.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // isVisibleTo asks whether the inspector would show whenever the area does, so the answer
    // depends only on the area's own show and hide state.
    bool inspectorShown() { return find<ProvenanceInspector>("inspector")->isVisibleTo(&area); }
    QString instruction() { return find<QLabel>("inspectorInstruction")->text(); }
    QString count() { return find<QLabel>("selectionCount")->text(); }
    // Row texts in the order the area's model presents them, after any search, section or sort has
    // been applied.
    std::vector<std::string> rows() { return shownTexts(*area.model()); }

    test::PrivateHome home;  // first: the workspace must go before its folder and home
    Workspace w;
    ViewState view;
    // Members are built in declaration order and destroyed in reverse, so the area is built after
    // the workspace and view it takes, and it is destroyed before them.
    FileArea area{w, view};
    // Every change the list model announces is checked against what it then reports.
    QAbstractItemModelTester modelTester{area.model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(FileAreaTest, InspectorFollowsOneSelectedFileUntilTheUserChooses) {
    w.applyEntries(makeEntries({{"a.txt", 3}, {"b.txt", 2}, {"c.txt", 1}}));
    FileListView& list = *area.list();
    EXPECT_FALSE(inspectorShown());

    // A single plain click selects one file in both the view and the workspace, which is the only
    // case in which the inspector opens by itself.
    clickRow(list, 0);
    EXPECT_EQ(test::selectedUrls(w), UrlSet{urlOf("a.txt")});
    EXPECT_TRUE(inspectorShown());

    // Ctrl adds b.txt to the selection, and with two files chosen the inspector closes.
    clickRow(list, 1, Qt::ControlModifier);
    EXPECT_EQ(w.selection().size(), 2u);
    EXPECT_FALSE(inspectorShown());

    // The button opens the inspector even for two files, and it then explains why nothing is
    // inspected.
    find<QPushButton>("openProvenanceInspector")->click();
    EXPECT_TRUE(inspectorShown());
    EXPECT_EQ(instruction(), "Multiple files selected. Select one to inspect its recorded source.");

    // A plain click replaces the two-file selection with c.txt; the inspector was already open and
    // stays open.
    clickRow(list, 2);
    EXPECT_TRUE(inspectorShown());
    find<QToolButton>("inspectorClose")->click();
    EXPECT_FALSE(inspectorShown());
    // After the user closed it, a fresh single selection leaves it closed.
    clickRow(list, 0);
    EXPECT_EQ(test::selectedUrls(w), UrlSet{urlOf("a.txt")});
    EXPECT_FALSE(inspectorShown()) << "closing is a choice that a new single selection keeps";

    // With nothing selected, the button still opens the inspector, and its instruction changes to
    // the no-selection text.
    w.setSelection({});
    find<QPushButton>("openProvenanceInspector")->click();
    EXPECT_TRUE(inspectorShown());
    EXPECT_EQ(instruction(), "Select a file in the list to see where it came from.");
}

TEST_F(FileAreaTest, InspectorButtonAnswersItsShortcutAndNames) {
    auto* button = find<QPushButton>("openProvenanceInspector");
    // The button is reached by a fixed key sequence and must carry the same title for sighted
    // users and for the accessibility layer.
    EXPECT_EQ(button->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    // Assistive technologies announce its title; the identifier stays the object's name.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
              "File Provenance Inspector");
    EXPECT_EQ(button->text(), "File Provenance Inspector");
    EXPECT_EQ(button->toolTip(), "Show the recorded source for a file");
}

TEST_F(FileAreaTest, SearchHidingSelectedFilesPrunesTheSelectionAndTheCount) {
    // The second field sets the order of the rows, so rows 0 to 2 are report.pdf, photo.jpg and
    // notes.txt.
    w.applyEntries(makeEntries({{"report.pdf", 4},
                                {"photo.jpg", 3, 1000, Kind::images, {"https://cdn.example.org/p"}},
                                {"notes.txt", 2},
                                {"other.bin", 1}}));
    FileListView& list = *area.list();
    clickRow(list, 0);
    // A click on row 0 followed by Shift on row 2 selects the three rows in between inclusive.
    clickRow(list, 2, Qt::ShiftModifier);
    EXPECT_EQ(count(), "3 selected");

    // "e" matches report.pdf and notes.txt by name and photo.jpg by its source host.
    auto* search = find<QLineEdit>("search");
    // keyClicks types one character at a time, so the filter passes through "e" with three rows
    // before "ex". With "ex", only photo.jpg remains, through its host cdn.example.org, because no
    // name contains "ex".
    QTest::keyClicks(search, "ex");
    EXPECT_EQ(w.query(), "ex");
    EXPECT_THAT(rows(), ElementsAre("photo.jpg"));
    // Files that the search hides leave the workspace selection, so the count drops from 3 to 1.
    EXPECT_EQ(test::selectedUrls(w), UrlSet{urlOf("photo.jpg")});
    EXPECT_EQ(count(), "1 selected");
    EXPECT_TRUE(list.selectionModel()->isSelected(area.model()->index(0)));

    // Clearing the search brings the rows back but not the pruned selection.
    auto* clear = find<QToolButton>("clearSearch");
    EXPECT_TRUE(clear->isVisibleTo(&area));
    // Clearing empties both the query and the field and hides the button. All four rows return,
    // but report.pdf and notes.txt stay unselected.
    clear->click();
    EXPECT_EQ(w.query(), "");
    EXPECT_EQ(search->text(), "");
    EXPECT_FALSE(clear->isVisibleTo(&area));
    EXPECT_EQ(rows().size(), 4u);
    EXPECT_EQ(test::selectedUrls(w), UrlSet{urlOf("photo.jpg")});
    EXPECT_EQ(list.selectionModel()->selectedRows().size(), 1);
}

TEST_F(FileAreaTest, ActionBarNeedsASelectionAndAnIdleWorkspace) {
    // Real files in the private Downloads folder, so that home.start gives the workspace a folder
    // it can scan, and rows it can refresh and act on.
    test::writeFile(home.downloads() / "one.txt", "1");
    test::writeFile(home.downloads() / "two.txt", "22");
    test::writeFile(home.downloads() / "three.txt", "333");
    home.start(w);
    ASSERT_EQ(w.rows().size(), 3u);

    const std::vector<QAbstractButton*> buttons{find<QToolButton>("trashButton"),
                                                find<QPushButton>("archiveButton"),
                                                find<QPushButton>("fileButton")};
    // The context menu shows these same actions, so it is enabled exactly when the bar is.
    const std::vector<QAction*> actions{area.trashAction(), area.archiveAction(), area.fileAction()};
    // With nothing selected, every button and its matching action are disabled, and the count
    // shows its prompt instead of a number.
    for (QAbstractButton* b : buttons) EXPECT_FALSE(b->isEnabled());
    for (QAction* a : actions) EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(count(), "Select files to organize");

    clickRow(*area.list(), 0);
    clickRow(*area.list(), 2, Qt::ShiftModifier);
    EXPECT_EQ(count(), "3 selected");
    for (QAbstractButton* b : buttons) EXPECT_TRUE(b->isEnabled());

    // A refresh keeps the selection, but a running scan alone disables every button and action,
    // and they come back once the scan ends.
    w.refresh();
    ASSERT_TRUE(w.scanning());
    for (QAbstractButton* b : buttons) EXPECT_FALSE(b->isEnabled()) << "disabled while scanning";
    for (QAction* a : actions) EXPECT_FALSE(a->isEnabled()) << "disabled while scanning";
    ASSERT_TRUE(test::waitUntil([&] { return !w.scanning(); }));
    for (QAbstractButton* b : buttons) EXPECT_TRUE(b->isEnabled());
    for (QAction* a : actions) EXPECT_TRUE(a->isEnabled());
    // Triggering an action only records which filing is requested. Resetting it to nullopt
    // afterwards lets each later check see only its own request.
    area.fileAction()->trigger();
    EXPECT_EQ(w.filing(), Filing::file);
    w.setFiling(std::nullopt);

    // Each action only asks: it sets the filing that the confirmation shows.
    find<QPushButton>("archiveButton")->click();
    EXPECT_EQ(w.filing(), Filing::archive);
    w.setFiling(std::nullopt);
    // Delete on the focused list is a third route, and it requests the Trash.
    area.list()->setFocus();
    QTest::keyClick(area.list(), Qt::Key_Delete);
    EXPECT_EQ(w.filing(), Filing::trash);
}

TEST_F(FileAreaTest, DuplicatesAreGroupedAndSearchedByMember) {
    // The sixth field groups the entries: three share "X", two share "Y", and single.txt is alone,
    // so it is never listed as a duplicate.
    w.applyEntries(makeEntries({
        {"alpha.txt", 9, 10, Kind::documents, {}, "X"},
        {"beta.txt", 8, 10, Kind::documents, {"https://mirror.example.net/b"}, "X"},
        {"gamma.txt", 7, 10, Kind::documents, {}, "X"},
        {"delta.txt", 6, 20, Kind::documents, {}, "Y"},
        {"epsilon.txt", 5, 20, Kind::documents, {}, "Y"},
        {"single.txt", 4, 30, Kind::documents, {}, "Z"},
    }));
    // Name order sorts the members within each group; the groups are still numbered Match 1 and
    // Match 2.
    view.setSortName(true);
    w.setSection(Section::duplicates);
    EXPECT_THAT(rows(),
                ElementsAre("Match 1 · 3 identical data streams", "alpha.txt", "beta.txt", "gamma.txt",
                            "Match 2 · 2 identical data streams", "delta.txt", "epsilon.txt"));
    // Header rows show the group but cannot be selected.
    EXPECT_FALSE(area.model()->flags(area.model()->index(0)) & Qt::ItemIsSelectable);

    // Matching ignores case and works member by member. A group stays with its header and only the
    // members that match.
    w.setQuery("BETA");
    EXPECT_THAT(rows(), ElementsAre("Match 1 · 3 identical data streams", "beta.txt"));
    w.setQuery("mirror");  // by the member's source host
    EXPECT_THAT(rows(), ElementsAre("Match 1 · 3 identical data streams", "beta.txt"));
    w.setQuery("epsilon");
    EXPECT_THAT(rows(), ElementsAre("Match 2 · 2 identical data streams", "epsilon.txt"));
    w.setQuery("single");  // not a duplicate: nothing to show, and the empty state says so
    EXPECT_THAT(rows(), ElementsAre());
    EXPECT_EQ(find<QLabel>("emptyTitle")->text(), "No matching files");
    EXPECT_TRUE(find<QWidget>("emptyState")->isVisibleTo(&area));
}

TEST_F(FileAreaTest, KeysMoveOverGroupHeadersAndExtendTheSelection) {
    w.applyEntries(makeEntries({
        {"a1.txt", 9, 10, Kind::documents, {}, "X"},
        {"a2.txt", 8, 10, Kind::documents, {}, "X"},
        {"b1.txt", 7, 20, Kind::documents, {}, "Y"},
        {"b2.txt", 6, 20, Kind::documents, {}, "Y"},
    }));
    // The rows are header, a1, a2, header, b1, b2, so row 2 is a2.txt and the next file row after
    // it is row 4.
    w.setSection(Section::duplicates);
    FileListView& list = *area.list();
    clickRow(list, 2);  // a2.txt, the last of the first group
    list.setFocus();
    // Shift+Down skips the unselectable header at row 3, moves to b1.txt and adds it to a2.txt.
    QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(test::selectedUrls(w), (UrlSet{urlOf("a2.txt"), urlOf("b1.txt")}));
    // A plain Down moves on to b2.txt and replaces the whole selection with it.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(test::selectedUrls(w), UrlSet{urlOf("b2.txt")});
}

TEST_F(FileAreaTest, RowsShowTheSourceHostOrSayItIsUnrecorded) {
    w.applyEntries(makeEntries({
        {"hosted.zip", 3, 1500, Kind::archives, {"https://downloads.example.com/a.zip?x=1"}},
        {"nohost.txt", 2, 10, Kind::documents, {"https:///path-without-host"}},
        {"none.txt", 1, 999999, Kind::documents, {}},
    }));
    const FileListModel& model = *area.model();
    const auto source = [&](int row) { return model.index(row).data(FileListModel::SourceRole).toString(); };
    EXPECT_EQ(source(0), "downloads.example.com");
    EXPECT_EQ(source(1), "Source unrecorded");
    EXPECT_EQ(source(2), "Source unrecorded");
    // The painted arrival date closes the row's text (its form is display_text's).
    EXPECT_EQ(model.index(0).data(Qt::AccessibleTextRole).toString(),
              "hosted.zip, downloads.example.com, 1.5 kB, " + model.index(0).data(FileListModel::ArrivedRole).toString());
    // 999999 bytes is 0.999999 MB, which rounds to 1.0 at one decimal, so it shows as "1.0 MB" and
    // not as kilobytes. Likewise 1500 bytes above shows as "1.5 kB".
    EXPECT_EQ(model.index(2).data(FileListModel::SizeRole).toString(), "1.0 MB");
}

TEST_F(FileAreaTest, NameOrderComparesNumbersByValueIgnoresCaseAndIsStable) {
    w.applyEntries(makeEntries({{"B.txt", 5}, {"a 10.txt", 4}, {"a.txt", 3}, {"a 9.txt", 2}, {"A.txt", 1}}));
    // Before the switch is clicked, the rows keep the order of the workspace, which is the order
    // of the second field, descending.
    EXPECT_THAT(rows(), ElementsAre("B.txt", "a 10.txt", "a.txt", "a 9.txt", "A.txt"));
    find<QToolButton>("sortSwitch")->click();
    EXPECT_TRUE(view.sortName());
    EXPECT_EQ(find<QToolButton>("sortSwitch")->text(), "Name");
    // Numbers compare by value, so 9 comes before 10. A space sorts before ".", which puts "a 9"
    // and "a 10" ahead of "a.txt". The names a.txt and A.txt compare equal, so they keep their
    // earlier order.
    EXPECT_THAT(rows(), ElementsAre("a 9.txt", "a 10.txt", "a.txt", "A.txt", "B.txt"));
    // Names that compare equal keep the workspace's order, whichever way round it is.
    w.applyEntries(makeEntries({{"A.txt", 2}, {"a.txt", 1}}));
    // A.txt now comes first only because the workspace now lists it first.
    EXPECT_THAT(rows(), ElementsAre("A.txt", "a.txt"));
    // The switch cycles Name, Largest, Newest, and each click shows the order it has just chosen.
    find<QToolButton>("sortSwitch")->click();
    EXPECT_EQ(find<QToolButton>("sortSwitch")->text(), "Largest");
    find<QToolButton>("sortSwitch")->click();
    EXPECT_EQ(find<QToolButton>("sortSwitch")->text(), "Newest");
}

TEST_F(FileAreaTest, NameOrderFollowsARenameBetweenScans) {
    view.setSortName(true);
    EntryList entries = makeEntries({{"b.txt", 2}, {"c.txt", 1}});
    // Distinct inode stamps keep the two entries apart as files. The second apply keeps inode 2
    // while changing its URL.
    entries[0].stamp.inode = 1;
    entries[1].stamp.inode = 2;
    w.applyEntries(entries);
    EXPECT_THAT(rows(), ElementsAre("b.txt", "c.txt"));
    entries[1].url = urlOf("a.txt");  // the same file under a new name
    w.applyEntries(entries);
    // Renaming c.txt to a.txt moves it to the top, which shows the sort is redone when an entry
    // changes and not only when one is added.
    EXPECT_THAT(rows(), ElementsAre("a.txt", "b.txt"));
}

TEST_F(FileAreaTest, NameOrderTakesInNewAndGoneFilesBetweenScans) {
    view.setSortName(true);
    // f 20.txt (newest) ... f 1.txt (oldest), each its own file.
    EntryList entries;
    for (int i = 20; i >= 1; --i) {
        // The second field equals i, so index 0 is f 20.txt and index 19 is f 1.txt.
        entries.push_back(test::makeEntry({"f " + std::to_string(i) + ".txt", double(i)}));
        entries.back().stamp.inode = static_cast<std::uint64_t>(i);
    }
    w.applyEntries(entries);
    // Name order puts f 1.txt first, although it was given last.
    ASSERT_EQ(rows().front(), "f 1.txt");
    // The next scan: two new downloads, one of them named like an older file but for case, and one
    // file gone.
    Entry twin = test::makeEntry({"F 5.txt", 30});
    twin.stamp.inode = 30;
    Entry newest = test::makeEntry({"f 21.txt", 31});
    newest.stamp.inode = 31;
    // Index 17 holds i = 20 - 17 = 3, which is f 3.txt.
    entries.erase(entries.begin() + 17);  // f 3.txt
    entries.insert(entries.begin(), twin);
    // Inserting the twin and then the newest file at the front gives the order f 21, F 5, f 20 and
    // so on.
    entries.insert(entries.begin(), newest);
    w.applyEntries(entries);
    std::vector<std::string> expected{"f 1.txt", "f 2.txt", "f 4.txt", "F 5.txt", "f 5.txt"};
    for (int i = 6; i <= 21; ++i) expected.push_back("f " + std::to_string(i) + ".txt");
    EXPECT_EQ(rows(), expected) << "equal names keep the workspace's order: the newer F 5.txt first";
}

TEST_F(FileAreaTest, SelectionSurvivesReorderingAndFollowsTheWorkspace) {
    w.applyEntries(makeEntries({{"c.txt", 3}, {"a.txt", 2}, {"b.txt", 1}}));
    // gone.txt is not a row; selecting it shows that only listed files can end up selected.
    test::selectUrls(w, {urlOf("a.txt"), urlOf("b.txt"), urlOf("gone.txt")});
    view.setSortName(true);
    const auto selected = area.list()->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 2);
    // The order of selectedRows is not assumed. The expected string is built from whichever
    // selected row comes first.
    EXPECT_EQ(selected[0].data().toString().toStdString() + selected[1].data().toString().toStdString(),
              selected[0].row() < selected[1].row() ? "a.txtb.txt" : "b.txta.txt");
    EXPECT_EQ(count(), "2 selected") << "only files the list shows are chosen";
    // Changing section clears the selection in both the workspace and the view.
    w.setSection(Section::installers);
    EXPECT_TRUE(w.selection().empty());
    EXPECT_TRUE(area.list()->selectionModel()->selectedRows().empty());
}

// One empty-list scenario. Its name labels the case through PrintTo and the test-name generator,
// and its rows and query are applied before the title and caption are compared.
struct EmptyCase {
    const char* name;
    EntryList rows;
    const char* query;
    const char* title;
    const char* caption;

    friend void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.name; }
};

TEST_F(FileAreaTest, AnEmptyListSaysTheFolderIsBeingReadUntilItsFirstScanEnds) {
    w.start();  // the sample's first scan starts at once
    ASSERT_TRUE(w.scanning());
    // While the first scan runs with no rows yet, the empty state says the folder is being read.
    ASSERT_TRUE(w.rows().empty());
    EXPECT_EQ(find<QLabel>("emptyTitle")->text(), "Reading folder");
    EXPECT_EQ(find<QLabel>("emptyCaption")->text(), "Files appear here as soon as the folder has been read.");
    ASSERT_TRUE(test::waitUntil([&] { return !w.scanning(); }));
    ASSERT_TRUE(w.refreshed());
    // After that first scan has finished, an empty list gets the "No files here" text instead.
    w.applyEntries({});
    EXPECT_EQ(find<QLabel>("emptyTitle")->text(), "No files here");
    EXPECT_EQ(find<QLabel>("emptyCaption")->text(), "Files appear here after your folder is scanned.");
}

// Reuses the whole FileAreaTest fixture, with one EmptyCase as its parameter.
class FileAreaEmptyTest : public FileAreaTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(FileAreaEmptyTest, SaysWhyNothingIsListed) {
    // The rows are applied before the query, so NoMatch filters a list that is not empty.
    w.applyEntries(GetParam().rows);
    w.setQuery(QString::fromUtf8(GetParam().query));
    EXPECT_TRUE(find<QWidget>("emptyState")->isVisibleTo(&area));
    EXPECT_FALSE(area.list()->isVisibleTo(&area));
    EXPECT_EQ(find<QLabel>("emptyTitle")->text(), GetParam().title);
    EXPECT_EQ(find<QLabel>("emptyCaption")->text(), GetParam().caption);
}

// The generator turns each case's name into its test name, so every name must be a valid
// identifier: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileAreaEmptyTest,
    ::testing::Values(
        EmptyCase{"EmptyInbox", {}, "", "No files here", "Files appear here after your folder is scanned."},
        EmptyCase{"NoMatch", makeEntries({{"a.txt", 1}}), "zzz", "No matching files",
                  "Try another name or source."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
