#include "ui/main_view.h"
#include "ui/settings_panel.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>

#include <set>

namespace tarnwick::test {
namespace {

class AccessibilityTest : public WindowTest {
protected:
    // Every shown, enabled button under `root` must have a name and be reachable with Tab from its first one.
    void checkButtons(QWidget* root) {
        std::set<QWidget*> buttons;
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(root) || !button->isEnabled()) continue;
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(node, nullptr);
            EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << button->objectName().toStdString();
            EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << node->text(QAccessible::Name).toStdString();
            buttons.insert(button);
        }
        ASSERT_FALSE(buttons.empty());
        std::set<QWidget*> reached;
        QWidget* first = *buttons.begin();
        first->setFocus(Qt::TabFocusReason);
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
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    checkButtons(panel);
}

TEST_F(AccessibilityTest, IconOnlyButtonsAreNamedAfterTheirTooltip) {
    auto* refresh = window->findChild<QAbstractButton*>(QStringLiteral("refreshButton"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_TRUE(refresh->text().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(refresh)->text(QAccessible::Name), "Refresh folder");
}

}  // namespace
}  // namespace tarnwick::test
