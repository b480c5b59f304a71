// The habits of a file manager in the window: F5, the window kept where it was left, the notice after
// an action with its Undo, and the activity list's undo of a whole action.
#include "library/library.h"
#include "ui/activity/activity_area.h"
#include "ui/activity/history_model.h"
#include "ui/widgets/action_notice.h"
#include "ui/window/main_view.h"
#include "ui_fixture.h"
#include "window_fixture.h"
#include "workspace/app_paths.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace tarnwick::test {
namespace {

class EverydayTest : public WindowTest {};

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
