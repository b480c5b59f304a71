// The habits of a file manager in the window: F5, the window kept where it was left, the notice after
// an action with its Undo, and the activity list's undo of a whole action.
#include "library/library.h"
#include "ui/activity/activity_area.h"
#include "ui/activity/history_model.h"
#include "ui/activity/history_list_view.h"
#include "ui/files/file_area.h"
#include "ui/files/file_list_model.h"
#include "ui/widgets/action_notice.h"
#include "ui/window/main_view.h"
#include "ui_fixture.h"
#include "window_fixture.h"
#include "workspace/app_paths.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace tarnwick::test {
namespace {

class EverydayTest : public WindowTest {
protected:
    FileArea& files() const { return *window->findChild<FileArea*>(); }
    ActivityArea& activity() const { return *window->findChild<ActivityArea*>(); }
    ActionNotice& notice() const { return *window->view()->actionNotice(); }

    // Every file the list shows, selected with the keyboard, then the action's button and its
    // confirmation, as the user does it.
    void fileEverything(const char* button) {
        w.setSection(Section::inbox);
        files().list()->setFocus();
        QTest::keyClick(files().list(), Qt::Key_A, Qt::ControlModifier);
        files().findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
        ASSERT_EQ(prompter.asked.size(), 1u);
        prompter.answer(0);
        ASSERT_TRUE(waitIdle());
    }
    std::vector<std::string> states() const {
        std::vector<std::string> seen;
        for (const MoveRecord& record : w.history()) seen.push_back(record.state);
        return seen;
    }
};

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
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(waitUntil([&] { return waitIdle() && w.rows().size() == 3; }));
    EXPECT_EQ(states(), (std::vector<std::string>{"restored", "restored", "restored"}));
    EXPECT_FALSE(notice().isVisible());
    EXPECT_FALSE(window->undoAction()->isEnabled());
    EXPECT_FALSE(w.problem());

    // The notice's own Undo does the same.
    fileEverything("fileButton");
    EXPECT_EQ(notice().label()->text(), "3 files filed by type");
    notice().undoButton()->click();
    ASSERT_TRUE(waitUntil([&] { return waitIdle() && w.rows().size() == 3; }));
    EXPECT_FALSE(exists(inbox.path() + "/Filed"));  // the folders made for them went with them
}

TEST_F(EverydayTest, AnActivityRowsMenuUndoesTheWholeActionFromTheKeyboardOrItsAccessibleAction) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(inbox / name, name);
    connectInbox();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "menu" : "accessible action");
        fileEverything("archiveButton");
        w.setSection(Section::activity);
        HistoryListView& list = *activity().list();
        ASSERT_TRUE(waitUntil([&] { return list.model()->rowCount() >= 3; }));
        list.setFocus();
        list.setCurrentIndex(list.model()->index(0, 0));
        const QString whole = QStringLiteral("Undo the whole action (3 files)");
        if (round == 0) {
            QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
            auto* menu = list.findChild<QMenu*>(QStringLiteral("historyRowMenu"));
            ASSERT_NE(menu, nullptr);
            QStringList titles;
            for (QAction* action : menu->actions()) titles << action->text();
            EXPECT_EQ(titles, (QStringList{"Undo", whole}));
            menu->actions().at(1)->trigger();
            menu->close();
        } else {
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

TEST_F(EverydayTest, UndoIntoATakenNameOffersTheNextFreeNameAndNamesTheFile) {
    writeFile(inbox / "cv.docx", "mine");
    connectInbox();
    fileEverything("fileButton");
    writeFile(inbox / "cv.docx", "a newer one");
    writeFile(inbox / "cv (1).docx", "another");
    w.refresh();
    ASSERT_TRUE(waitUntil([&] { return waitIdle() && w.rows().size() == 2; }));

    w.setSection(Section::activity);
    HistoryListView& list = *activity().list();
    list.setFocus();
    list.setCurrentIndex(list.model()->index(0, 0));
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !prompter.asked.empty(); }));
    const Prompt& offer = prompter.asked.front().prompt;
    EXPECT_EQ(offer.text, "A file named cv.docx is already in Downloads. Restore this one as cv (2).docx?");
    EXPECT_EQ(offer.buttons, (QStringList{"Restore as cv (2).docx", "Cancel"}));
    EXPECT_FALSE(w.problem());
    prompter.press("Restore as cv (2).docx");
    ASSERT_TRUE(waitUntil([&] { return waitIdle() && w.rows().size() == 3; }));
    EXPECT_EQ(readFile(inbox / "cv (2).docx"), "mine");
    EXPECT_EQ(readFile(inbox / "cv.docx"), "a newer one");
    EXPECT_EQ(states(), std::vector<std::string>{"restored"});
}

TEST_F(EverydayTest, F5RefreshesTheInbox) {
    connectInbox();
    writeFile(inbox / "arrived.txt", "new");
    QTest::keyClick(window.get(), Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.rows().size() == 1 && !w.scanning(); }, 20000));
    EXPECT_EQ(w.rows().front().url.fileName(), "arrived.txt");
}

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

}  // namespace
}  // namespace tarnwick::test
