// SPDX-License-Identifier: GPL-3.0-or-later
// The habits of a file manager in the window: F5, the window kept where it was left, the notice after
// an action with its Undo, and the activity list's undo of a whole action.
#include "library/library.h"
#include "ui/activity/activity_area.h"
#include "ui/activity/history_model.h"
#include "ui/activity/history_list_view.h"
#include "ui/files/file_area.h"
#include "ui/files/file_list_model.h"
#include "ui/files/file_row_delegate.h"
#include "ui/view_state.h"
#include "ui/widgets/action_notice.h"
#include "ui/window/main_view.h"
#include "ui_fixture.h"
#include "window_fixture.h"
#include "workspace/app_paths.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace tarnwick::test {
namespace {

// Window fixture with shortcuts to the window's areas. findChild returns the first match and the
// result is dereferenced, so each test relies on the window having built exactly these areas.
class EverydayTest : public WindowTest {
protected:
    FileArea& files() const { return *window->findChild<FileArea*>(); }
    ActivityArea& activity() const { return *window->findChild<ActivityArea*>(); }
    ActionNotice& notice() const { return *window->view()->actionNotice(); }

    // Every file the list shows, selected with the keyboard, then the action's button and its
    // confirmation, as the user does it.
    void fileEverything(const char* button) {
        // Switches to the inbox first, so Ctrl+A selects inbox rows even when an earlier round
        // left another section on screen, such as activity in the two-round test.
        w.setSection(Section::inbox);
        // The list needs keyboard focus for Ctrl+A to reach it as select-all.
        files().list()->setFocus();
        QTest::keyClick(files().list(), Qt::Key_A, Qt::ControlModifier);
        // The button is looked up by object name, so callers pass names such as "trashButton",
        // "fileButton" or "archiveButton".
        files().findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
        // Exactly one confirmation is expected. answer(0) takes its first button as the confirming
        // one, and waitIdle lets the moves finish before the caller checks anything.
        ASSERT_EQ(prompter.asked.size(), 1u);
        prompter.answer(0);
        ASSERT_TRUE(waitIdle());
    }
    // Collects the state of each history record in the order history() returns them, so all
    // per-file outcomes can be compared in one expectation.
    std::vector<std::string> states() const {
        std::vector<std::string> seen;
        for (const MoveRecord& record : w.history()) seen.push_back(record.state);
        return seen;
    }
};

// Three files trashed together must give one notice counting 3, and an enabled Undo named after
// the action, not one per file.
TEST_F(EverydayTest, OneActionIsOneNoticeAndCtrlZTakesItBackWhole) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(inbox / name, name);
    connectInbox();
    fileEverything("trashButton");
    ASSERT_TRUE(w.rows().empty());
    ASSERT_TRUE(notice().isVisible());
    EXPECT_EQ(notice().label()->text(), "3 files moved to the Trash");
    EXPECT_TRUE(notice().undoButton()->isVisible());
    EXPECT_EQ(window->undoAction()->text(), "Undo Move to Trash");
    EXPECT_TRUE(window->undoAction()->isEnabled());

    // Activity keeps one row per file.
    EXPECT_EQ(states(), (std::vector<std::string>{"trashed", "trashed", "trashed"}));
    // Ctrl+Z goes to the window rather than the list, so the undo shortcut is expected to work
    // window-wide.
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitIdle());
    // Polls until the work is idle and all three inbox rows are back, instead of trusting a single
    // idle check.
    ASSERT_TRUE(waitUntil([&] { return waitIdle() && w.rows().size() == 3; }));
    // Every record turns from trashed to restored. The notice hides and Undo is disabled, since
    // nothing is left to take back.
    EXPECT_EQ(states(), (std::vector<std::string>{"restored", "restored", "restored"}));
    EXPECT_FALSE(notice().isVisible());
    EXPECT_FALSE(window->undoAction()->isEnabled());
    EXPECT_FALSE(w.problem());

    // The notice's own Undo does the same.
    fileEverything("fileButton");
    // Filing reports a different phrase from trashing, with the same count of 3.
    EXPECT_EQ(notice().label()->text(), "3 files filed by type");
    // The notice's Undo button must reverse the whole filing just as Ctrl+Z reversed the trash.
    notice().undoButton()->click();
    ASSERT_TRUE(waitUntil([&] { return waitIdle() && w.rows().size() == 3; }));
    EXPECT_FALSE(exists(inbox.path() + "/Filed"));  // the folders made for them went with them
}

// Two rounds on the same three files: round 0 uses the Shift+F10 context menu, round 1 the row's
// accessible action. Each round archives and then undoes, so round 1 starts again with three rows
// in the inbox.
TEST_F(EverydayTest, AnActivityRowsMenuUndoesTheWholeActionFromTheKeyboardOrItsAccessibleAction) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(inbox / name, name);
    connectInbox();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "menu" : "accessible action");
        fileEverything("archiveButton");
        w.setSection(Section::activity);
        HistoryListView& list = *activity().list();
        // The activity list fills in after the section switch, so this waits for at least this
        // action's three rows.
        ASSERT_TRUE(waitUntil([&] { return list.model()->rowCount() >= 3; }));
        list.setFocus();
        // Row 0 is made current, so both the menu and the accessible action act on the same row.
        list.setCurrentIndex(list.model()->index(0, 0));
        const QString whole = QStringLiteral("Undo the whole action (3 files)");
        if (round == 0) {
            // Shift+F10 is the keyboard's context-menu key; the menu is then found by its object
            // name as a child of the list.
            QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
            auto* menu = list.findChild<QMenu*>(QStringLiteral("historyRowMenu"));
            ASSERT_NE(menu, nullptr);
            QStringList titles;
            for (QAction* action : menu->actions()) titles << action->text();
            // Two entries are expected: undo of the single row, then undo of the whole action,
            // whose title carries the file count.
            EXPECT_EQ(titles, (QStringList{"Undo", whole}));
            // The second entry is triggered. The menu is then closed so it does not stay open into
            // the next round.
            menu->actions().at(1)->trigger();
            menu->close();
        } else {
            // child(0) is the accessible node of the first row. Its only action must carry the
            // same whole-action title as the menu entry.
            QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&list)->child(0);
            ASSERT_NE(row, nullptr);
            ASSERT_NE(row->actionInterface(), nullptr);
            EXPECT_EQ(row->actionInterface()->actionNames(), QStringList{whole});
            row->actionInterface()->doAction(whole);
        }
        ASSERT_TRUE(waitUntil([&] { return waitIdle() && w.rows().size() == 3; }));
        EXPECT_FALSE(w.problem());
    }
}

// Filed/Documents already holds cv.docx and cv (1).docx, so the next free name is cv (2).docx. The
// confirmation must say so before anything moves, and neither old file may change.
TEST_F(EverydayTest, ATakenNameIsSaidBeforeAnythingMovesAndBothAreKept) {
    writeFile(inbox / "cv.docx", "this year's");
    makeDir(inbox.path() + "/Filed");
    makeDir(inbox.path() + "/Filed/Documents");
    writeFile(inbox.path() + "/Filed/Documents/cv.docx", "last year's");
    writeFile(inbox.path() + "/Filed/Documents/cv (1).docx", "the year before");
    connectInbox();
    w.setSection(Section::inbox);
    files().list()->setFocus();
    QTest::keyClick(files().list(), Qt::Key_A, Qt::ControlModifier);
    files().findChild<QAbstractButton*>(QStringLiteral("fileButton"))->click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    // The rename notice is expected as the last line of the confirmation, after a newline.
    EXPECT_TRUE(prompter.asked.front().prompt.text.endsWith("\ncv.docx will be filed as cv (2).docx"))
        << prompter.asked.front().prompt.text.toStdString();
    EXPECT_FALSE(exists(inbox.path() + "/Filed/Documents/cv (2).docx"));  // nothing has moved yet
    prompter.answer(0);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w.problem());
    // The incoming file lands under the new name, and the earlier one keeps its content.
    EXPECT_EQ(readFile(inbox.path() + "/Filed/Documents/cv (2).docx"), "this year's");
    EXPECT_EQ(readFile(inbox.path() + "/Filed/Documents/cv.docx"), "last year's");
    // History records the name actually used, so a later undo knows where the file went.
    EXPECT_EQ(w.history().front().destination.fileName(), "cv (2).docx");
}

// After cv.docx is filed away, new cv.docx and cv (1).docx appear in the inbox. Undoing the filing
// must offer the next free name, cv (2).docx, and let the user cancel.
TEST_F(EverydayTest, UndoIntoATakenNameOffersTheNextFreeNameAndNamesTheFile) {
    writeFile(inbox / "cv.docx", "mine");
    connectInbox();
    fileEverything("fileButton");
    writeFile(inbox / "cv.docx", "a newer one");
    writeFile(inbox / "cv (1).docx", "another");
    // The files were written straight to disk, so a refresh is requested and the test waits until
    // both show.
    w.refresh();
    ASSERT_TRUE(waitUntil([&] { return waitIdle() && w.rows().size() == 2; }));

    w.setSection(Section::activity);
    HistoryListView& list = *activity().list();
    list.setFocus();
    list.setCurrentIndex(list.model()->index(0, 0));
    // Return on the current history row asks for its undo. The offer arrives as a prompt, so the
    // test waits for it before reading it.
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !prompter.asked.empty(); }));
    const Prompt& offer = prompter.asked.front().prompt;
    EXPECT_EQ(offer.text, "A file named cv.docx is already in Downloads. Restore this one as cv (2).docx?");
    EXPECT_EQ(offer.buttons, (QStringList{"Restore as cv (2).docx", "Cancel"}));
    EXPECT_FALSE(w.problem());
    // press chooses the button by its text. Three rows follow: the restored file under the new
    // name, with the newer cv.docx untouched.
    prompter.press("Restore as cv (2).docx");
    ASSERT_TRUE(waitUntil([&] { return waitIdle() && w.rows().size() == 3; }));
    EXPECT_EQ(readFile(inbox / "cv (2).docx"), "mine");
    EXPECT_EQ(readFile(inbox / "cv.docx"), "a newer one");
    EXPECT_EQ(states(), std::vector<std::string>{"restored"});
}

// The file is written after connecting, so only a rescan can show it. F5 goes to the window, and
// the wait allows up to 20000 ms for the row to appear with scanning finished.
TEST_F(EverydayTest, F5RefreshesTheInbox) {
    connectInbox();
    writeFile(inbox / "arrived.txt", "new");
    QTest::keyClick(window.get(), Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.rows().size() == 1 && !w.scanning(); }, 20000));
    EXPECT_EQ(w.rows().front().url.fileName(), "arrived.txt");
}

// Geometry is read before closing. A second MainWindow on the same workspace must then open at the
// same size and top-left corner.
TEST_F(EverydayTest, TheWindowOpensWhereItWasLeftAndAsLarge) {
    window->resize(1111, 777);
    window->move(40, 60);
    const QRect left = window->geometry();
    window->close();
    MainWindow again(w, commerce, prompter);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.size(), QSize(1111, 777));
    EXPECT_EQ(again.geometry().topLeft(), left.topLeft());
}

// present with true shows the notice with Undo. The label must be plain text, so file names in the
// message are never read as markup.
TEST_F(EverydayTest, TheNoticeSaysWhatHappenedOffersUndoAndStaysWhileTheKeyboardIsInIt) {
    ActionNotice& notice = *window->view()->actionNotice();
    EXPECT_FALSE(notice.isVisible());
    QSignalSpy undo(&notice, &ActionNotice::undoRequested);
    notice.present(QStringLiteral("11 files moved to the Trash"), true);
    ASSERT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.label()->text(), "11 files moved to the Trash");
    EXPECT_EQ(notice.label()->textFormat(), Qt::PlainText);

    // Named for screen readers, and its buttons are reached with the keyboard and pressed by action.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&notice);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), "Notice");
    EXPECT_EQ(node->text(QAccessible::Description), "11 files moved to the Trash");
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(notice.undoButton());
    EXPECT_EQ(button->text(QAccessible::Name), "Undo");
    EXPECT_TRUE(notice.undoButton()->focusPolicy() & Qt::TabFocus);

    // The countdown runs out while the keyboard is on Undo: the notice waits for the user.
    notice.undoButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == notice.undoButton(); }));
    notice.countdown()->start(1);
    QTest::qWait(50);  // several countdowns run out meanwhile
    EXPECT_TRUE(notice.isVisible());
    QTest::keyClick(notice.undoButton(), Qt::Key_Space);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_FALSE(notice.isVisible());

    // Unattended, it goes by itself, and without Undo when the action cannot be taken back.
    notice.present(QStringLiteral("1 file filed"), false);
    EXPECT_FALSE(notice.undoButton()->isVisible());
    EXPECT_EQ(notice.countdown()->interval(), std::chrono::milliseconds(ActionNotice::shownFor).count());
    notice.countdown()->start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice.isVisible(); }));
}

// The list over made-up entries: the orders of the sort switch, the dates on the rows, rows dragged out.
class ListOrderTest : public ::testing::Test {
protected:
    // Shown at a fixed size so the list lays out its rows before the checks read them.
    ListOrderTest() {
        area.resize(900, 500);
        area.show();
    }
    // The display texts of the model's rows, top to bottom.
    std::vector<std::string> rows() { return shownTexts(*area.model()); }
    QToolButton& sortSwitch() { return *area.findChild<QToolButton*>(QStringLiteral("sortSwitch")); }

    // Members are built in declaration order, so area comes last, after the workspace and view
    // state it is given.
    ScopedLocaleAndZone clock;
    PrivateHome home;
    Workspace w;
    ViewState view;
    FileArea area{w, view};
};

// Entries give name, arrival and size, then kind and a last string; rows with the same last string
// form one group of copies.
TEST_F(ListOrderTest, LargestListsTheBiggestFirstAndTheGroupsFollowTheChosenOrder) {
    // Newest first, as a scan gives them; two groups of copies.
    w.applyEntries(makeEntries({{"b small.txt", 6, 10},
                                {"big.iso", 5, 9000, Kind::installers},
                                {"c 1.pdf", 4, 500, Kind::documents, {}, "one"},
                                {"a 2.pdf", 3, 700, Kind::documents, {}, "two"},
                                {"c 2.pdf", 2, 500, Kind::documents, {}, "one"},
                                {"a 1.pdf", 1, 700, Kind::documents, {}, "two"}}));
    // Two clicks step the switch through Name to Largest, and the choice is stored in the view
    // state.
    sortSwitch().click();
    EXPECT_EQ(sortSwitch().text(), "Name");
    sortSwitch().click();
    EXPECT_EQ(sortSwitch().text(), "Largest");
    EXPECT_EQ(view.sortOrder(), SortOrder::largest);
    // Equal sizes keep the newest first.
    EXPECT_EQ(rows(), (std::vector<std::string>{"big.iso", "a 2.pdf", "a 1.pdf", "c 1.pdf", "c 2.pdf", "b small.txt"}));

    // In duplicates, each of the two groups is a header row followed by its two files, six rows in
    // all.
    w.setSection(Section::duplicates);
    ASSERT_EQ(w.duplicateSets().size(), 2u);
    // The files under their headers, each group's header first.
    const auto files = [&] {
        std::vector<std::string> names;
        for (int row = 0; row < area.model()->rowCount(); ++row) {
            const QModelIndex index = area.model()->index(row);
            // Rows 0 and 3 must be headers and no others. Only the non-header names are collected.
            EXPECT_EQ(index.data(FileListModel::HeaderRole).toBool(), row % 3 == 0) << row;
            if (row % 3 != 0) names.push_back(index.data().toString().toStdString());
        }
        return names;
    };
    // Under Largest the 700-byte group "two" comes before the 500-byte group "one", each newest
    // first. Under Name the a files lead. Under Newest group "one", whose newest arrival is 4,
    // comes before "two", whose newest is 3.
    EXPECT_EQ(files(), (std::vector<std::string>{"a 2.pdf", "a 1.pdf", "c 1.pdf", "c 2.pdf"}));
    view.setSortOrder(SortOrder::name);
    EXPECT_EQ(files(), (std::vector<std::string>{"a 1.pdf", "a 2.pdf", "c 1.pdf", "c 2.pdf"}));
    view.setSortOrder(SortOrder::newest);
    EXPECT_EQ(files(), (std::vector<std::string>{"c 1.pdf", "c 2.pdf", "a 2.pdf", "a 1.pdf"}));
}

// The first window sets Largest and is destroyed at the end of the block. A new window on the same
// workspace must read Largest back.
TEST_F(ListOrderTest, TheOrderIsKeptForTheNextWindow) {
    {
        AnsweringPrompter prompter;
        Commerce commerce{std::nullopt, &prompter};
        MainWindow first(w, commerce, prompter);
        first.view()->viewState().setSortOrder(SortOrder::largest);
    }
    AnsweringPrompter prompter;
    Commerce commerce{std::nullopt, &prompter};
    MainWindow again(w, commerce, prompter);
    EXPECT_EQ(again.view()->viewState().sortOrder(), SortOrder::largest);
}

TEST_F(ListOrderTest, RowsShowTheDayTheFileArrivedAndTheYearOnlyWhenItIsAnother) {
    // Arrivals count seconds from the reference date, so noon on 2 January of the current year is
    // converted by subtracting referenceOffset. Arrival 0 is the reference date itself, shown with
    // its year because it lies in another year.
    const double thisYear = double(QDateTime(QDate(QDate::currentDate().year(), 1, 2), QTime(12, 0)).toSecsSinceEpoch() -
                                   Instant::referenceOffset);
    w.applyEntries(makeEntries({{"now.txt", thisYear}, {"old.txt", 0}}));
    const FileListModel& model = *area.model();
    EXPECT_EQ(model.index(0).data(FileListModel::ArrivedRole).toString(), "2 Jan");
    EXPECT_EQ(model.index(1).data(FileListModel::ArrivedRole).toString(), "1 Jan 2001");
    // Painted under the size, on the source's line, with room beside the name.
    FileRowDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 600, Palette::listRowHeight);
    const FileRowLayout layout = delegate.layout(option, model.index(1));
    EXPECT_FALSE(layout.arrived.isEmpty());
    EXPECT_EQ(layout.arrived.top(), layout.source.top());
    EXPECT_EQ(layout.size.top(), layout.name.top());
    EXPECT_LT(layout.name.right(), layout.size.left());
}

// In the uri-list the space and the percent sign must be percent-encoded, with CRLF after each
// URI. urls() must decode back to the local path with a plain %.
TEST_F(ListOrderTest, RowsDragOutAsFiles) {
    w.applyEntries(makeEntries({{"two words.pdf", 2}, {"100%.txt", 1}}, "/home/me/Downloads"));
    const FileListModel& model = *area.model();
    EXPECT_TRUE(model.flags(model.index(0)) & Qt::ItemIsDragEnabled);
    EXPECT_EQ(area.list()->dragDropMode(), QAbstractItemView::DragOnly);
    std::unique_ptr<QMimeData> data(model.mimeData({model.index(0), model.index(1)}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{"text/uri-list"});
    EXPECT_EQ(data->data("text/uri-list").toStdString(),
              "file:///home/me/Downloads/two%20words.pdf\r\nfile:///home/me/Downloads/100%25.txt\r\n");
    EXPECT_EQ(data->urls().size(), 2);
    EXPECT_EQ(data->urls().at(1).toLocalFile(), "/home/me/Downloads/100%.txt");
}

}  // namespace
}  // namespace tarnwick::test
