// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/art/shelf_art.h"
#include "ui/files/file_area.h"
#include "ui/files/file_list_model.h"
#include "ui/files/provenance_inspector.h"
#include "ui/palette.h"
#include "ui/widgets/plain_button.h"
#include "ui/window/header_bar.h"
#include "ui/window/hero_band.h"
#include "ui/window/main_view.h"
#include "ui/window/section_labels.h"
#include "ui/window/settings_panel.h"
#include "ui/window/sidebar.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QProgressBar>

#include <sys/xattr.h>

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

// Presses a control the way assistive technologies do: through its interface's "Press" action.
void pressAccessibly(QAccessibleInterface* node) {
    ASSERT_NE(node, nullptr);
    QAccessibleActionInterface* actions = node->actionInterface();
    ASSERT_NE(actions, nullptr) << node->text(QAccessible::Name).toStdString();
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        << node->text(QAccessible::Name).toStdString();
    actions->doAction(QAccessibleActionInterface::pressAction());
}

TEST_F(AccessibilityTest, SectionRowsAreChosenByTheirActionAndCheckedOnlyForTheShownSection) {
    Sidebar& sidebar = *window->view()->sidebar();
    const auto checkedRows = [&] {
        std::vector<bool> checked;
        for (Section section : allSections)
            checked.push_back(
                QAccessible::queryAccessibleInterface(sidebar.sectionButton(section))->state().checked);
        return checked;
    };
    for (Section section : allSections) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(sidebar.sectionButton(section));
        EXPECT_EQ(node->role(), QAccessible::RadioButton);
        EXPECT_EQ(node->text(QAccessible::Name), sectionTitle(section));
    }
    const auto only = [](Section shown) {
        std::vector<bool> expected;
        for (Section s : allSections) expected.push_back(s == shown);
        return expected;
    };
    EXPECT_EQ(checkedRows(), only(Section::inbox));

    // Every row's action shows its section; the shown one's action also empties the selection again.
    for (Section section : {Section::duplicates, Section::rules, Section::activity, Section::inbox, Section::inbox}) {
        test::selectUrls(w, UrlSet{FileUrl::fromPath(inbox.path() + "/x.txt")});
        pressAccessibly(QAccessible::queryAccessibleInterface(sidebar.sectionButton(section)));
        EXPECT_EQ(w.section(), section);
        EXPECT_TRUE(w.selection().empty());
        EXPECT_EQ(checkedRows(), only(section));
    }

    // The arrow keys choose the next section, as in any group of radio buttons; mouse clicks on the
    // shown row keep it checked.
    sidebar.sectionButton(Section::inbox)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(w.section(), Section::duplicates);
    QTest::mouseClick(sidebar.sectionButton(Section::activity), Qt::LeftButton);
    QTest::mouseClick(sidebar.sectionButton(Section::activity), Qt::LeftButton);
    EXPECT_EQ(checkedRows(), only(Section::activity));
}

TEST_F(AccessibilityTest, PaintedFactsAreInTheAccessibleTexts) {
    test::writeFile(inbox.path() + "/twin a.txt", "same");
    test::writeFile(inbox.path() + "/twin b.txt", "same");
    test::writeFile(inbox.path() + "/single.txt", "other");
    connectInbox();
    ASSERT_EQ(w.duplicateSets().size(), 1u);

    QAccessibleInterface* duplicates =
        QAccessible::queryAccessibleInterface(window->view()->sidebar()->sectionButton(Section::duplicates));
    EXPECT_EQ(duplicates->text(QAccessible::Description), "1 group");

    const FileListModel& model = *window->findChild<FileArea*>()->model();
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString text = model.index(row).data(Qt::AccessibleTextRole).toString();
        EXPECT_EQ(text.endsWith(", Matching file content"), text.startsWith("twin")) << text.toStdString();
    }

    // The progress indicator says what it waits for.
    auto* spinner = window->view()->headerBar()->findChild<QProgressBar*>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(spinner)->text(QAccessible::Name), w.status());
}

TEST_F(AccessibilityTest, TheShelfArtworkIsPaintedButNotListed) {
    HeroBand& hero = *window->view()->heroBand();
    QAccessibleInterface* band = QAccessible::queryAccessibleInterface(&hero);
    for (int i = 0; i < band->childCount(); ++i) {
        QAccessibleInterface* child = band->child(i);
        EXPECT_FALSE(child->role() == QAccessible::NoRole || child->role() == QAccessible::Client)
            << "an unnamed decoration among the hero's children";
    }
    const QRect art = hero.artRect();
    EXPECT_EQ(art.size(), Palette::shelfArtHeroFrame.toSize());
    const QImage image = hero.grab().toImage();
    // The sheet on the top block, in the design's coordinates (60, 43).
    const QTransform design = shelfArtTransform(QSizeF(art.size()));
    const QPoint sheet = art.topLeft() + design.map(QPointF(60, 43)).toPoint();
    const QColor painted = image.pixelColor(sheet);
    const QColor expected = QColor::fromRgbF(1.00f, 0.98f, 0.86f);
    EXPECT_NEAR(painted.red(), expected.red(), 1);
    EXPECT_NEAR(painted.green(), expected.green(), 1);
    EXPECT_NEAR(painted.blue(), expected.blue(), 1);
}

TEST_F(AccessibilityTest, SourceLinksAreLinks) {
    test::writeFile(inbox.path() + "/from.txt", "x");
    ASSERT_EQ(::setxattr((inbox.path() + "/from.txt").c_str(), "user.xdg.origin.url", "https://example.org/f",
                         21, 0),
              0);
    connectInbox();
    test::selectUrls(w, UrlSet{FileUrl::fromPath(inbox.path() + "/from.txt")});
    auto* link = window->findChild<SourceLink*>();
    ASSERT_NE(link, nullptr);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(link);
    EXPECT_EQ(node->role(), QAccessible::Link);
    EXPECT_EQ(node->text(QAccessible::Name), "https://example.org/f");
    EXPECT_TRUE(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

}  // namespace
}  // namespace tarnwick::test
