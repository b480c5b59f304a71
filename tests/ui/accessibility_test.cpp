#include "ui/main_view.h"
#include "ui/plain_button.h"
#include "ui/settings_panel.h"
#include "ui/sidebar.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>

#include <set>
#include <vector>

namespace tarnwick::test {
namespace {

class AccessibilityTest : public WindowTest {
protected:
    // Every shown, enabled button under `root` must have a name and be reachable with Tab from its first one.
    void checkButtons(QWidget* root) {
        std::vector<QWidget*> buttons;  // in the order they were made
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(root) || !button->isEnabled()) continue;
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(node, nullptr);
            EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << button->objectName().toStdString();
            // Tab enters a group of exclusive choices at its chosen member; the arrow keys move within it.
            if (button->autoExclusive() && !button->isChecked()) continue;
            EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << node->text(QAccessible::Name).toStdString();
            buttons.push_back(button);
        }
        ASSERT_FALSE(buttons.empty());
        // Keys go to the window that has the keyboard; a Tab pressed while another has it proves nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == root->window(); }));
        std::set<QWidget*> reached;
        buttons.front()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 100 && QApplication::focusWidget(); ++i) {
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget* button : buttons)
            EXPECT_TRUE(reached.contains(button))
                << button->objectName().toStdString() << " "
                << static_cast<QAbstractButton*>(button)->text().toStdString();
    }
};

TEST_F(AccessibilityTest, TheWindowsButtonsAreNamedAndReachableByKeyboard) {
    connectInbox();
    checkButtons(window.get());
}

TEST_F(AccessibilityTest, TheSettingsButtonsAreNamedAndReachableByKeyboard) {
    connectInbox();
    w.setSettings(true);
    SettingsPanel* panel = window->view()->settingsPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    // The sheet counts as active as soon as the window it belongs to has the keyboard, before the
    // display server has given the keyboard to the sheet itself: checkButtons waits for that.
    panel->activateWindow();
    checkButtons(panel);
}

TEST_F(AccessibilityTest, IconOnlyButtonsAreNamedAfterTheirTooltip) {
    auto* refresh = window->findChild<QAbstractButton*>(QStringLiteral("refreshButton"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_TRUE(refresh->text().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(refresh)->text(QAccessible::Name), "Refresh folder");
}

TEST_F(AccessibilityTest, SectionRowsAreOneChoiceOfFour) {
    for (Section section : allSections) {
        auto* row = window->view()->sidebar()->sectionButton(section);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(row);
        EXPECT_EQ(node->role(), QAccessible::RadioButton);
        EXPECT_EQ(bool(node->state().checked), section == Section::inbox);
    }
    // The arrow keys choose the next section, as in any group of radio buttons.
    window->view()->sidebar()->sectionButton(Section::inbox)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(w.section(), Section::duplicates);
    QTest::mouseClick(window->view()->sidebar()->sectionButton(Section::activity), Qt::LeftButton);
    QTest::mouseClick(window->view()->sidebar()->sectionButton(Section::activity), Qt::LeftButton);
    for (Section section : allSections)
        EXPECT_EQ(window->view()->sidebar()->sectionButton(section)->isChecked(),
                  section == Section::activity);
}

}  // namespace
}  // namespace tarnwick::test
