// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/settings_panel.h"
#include "ui/update/commerce.h"
#include "ui/window/main_view.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QSettings>
#include <QHostAddress>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>

#include <vector>

namespace tarnwick::test {
namespace {

// Fixture on the window test: openPanel switches the workspace to its settings section and returns
// the panel the view then holds, so every test here starts with the panel open.
class SettingsPanelTest : public WindowTest {
protected:
    // EXPECT_NE rather than ASSERT_NE, since gtest's ASSERT macros only compile in functions
    // returning void and this one returns a reference.
    SettingsPanel& openPanel() {
        w.setSettings(true);
        SettingsPanel* panel = window->view()->settingsPanel();
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
};

// No folder is connected, so the panel describes the built-in sample: nothing to forget,
// monitoring still pausable.
TEST_F(SettingsPanelTest, SampleWorkspaceRows) {
    SettingsPanel& panel = openPanel();
    EXPECT_EQ(panel.folderLabel()->text(), "Sample inbox");
    EXPECT_TRUE(panel.folderLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(panel.forgetButton()->isHidden());
    EXPECT_EQ(panel.pauseButton()->text(), "Pause monitoring");
    EXPECT_TRUE(panel.pauseButton()->isEnabled());
    // No update channel in this build: the note instead of the button.
    EXPECT_TRUE(panel.checkButton()->isHidden());
    EXPECT_FALSE(panel.updateNote()->isHidden());
    EXPECT_EQ(panel.updateNote()->text(), "This preview has no published update channel.");
    EXPECT_TRUE(panel.versionLabel()->text().startsWith("Version "));
    EXPECT_TRUE(panel.capacityLabel()->text().startsWith("Reviews top-level local files. "));
}

// The box reflects the workspace both ways: a click turns reading off, and a change made on the
// workspace turns the box back on.
TEST_F(SettingsPanelTest, HistoryReadingIsOnUntilTheUserTurnsItOff) {
    SettingsPanel& panel = openPanel();
    QCheckBox* box = panel.historiesBox();
    EXPECT_EQ(box->text(), "Read browser download histories");
    EXPECT_TRUE(panel.historiesNote()->text().contains("Turning this off forgets every source found there"));
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(w.readsHistories());
    // The stored value is read with a default of true, so false here proves the click wrote the
    // setting rather than leaving it absent.
    EXPECT_FALSE(QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick"))
                     .value(QLatin1String(Workspace::historiesKey), true)
                     .toBool());
    w.setReadsHistories(true);
    EXPECT_TRUE(box->isChecked());
}

// The label is driven by the workspace's paused state, not by the click: togglePause called
// directly must rename the button too.
TEST_F(SettingsPanelTest, PauseLabelFollowsTheWorkspaceWhileOpen) {
    SettingsPanel& panel = openPanel();
    QTest::mouseClick(panel.pauseButton(), Qt::LeftButton);
    EXPECT_TRUE(w.paused());
    EXPECT_EQ(panel.pauseButton()->text(), "Resume monitoring");
    w.togglePause();
    EXPECT_EQ(panel.pauseButton()->text(), "Pause monitoring");
}

// A connected folder shows its full path and offers Forget, which only asks; cancelling must leave
// the folder, the section and the very same panel object in place.
TEST_F(SettingsPanelTest, ConnectedFolderShowsItsPathAndForgetCanBeCancelled) {
    connectInbox();
    SettingsPanel& panel = openPanel();
    EXPECT_EQ(panel.folderLabel()->text(), QString::fromStdString(w.folder()->path));
    ASSERT_FALSE(panel.forgetButton()->isHidden());
    EXPECT_EQ(panel.forgetButton()->text(), "Forget folder…");

    QTest::mouseClick(panel.forgetButton(), Qt::LeftButton);
    ASSERT_EQ(prompter.asked.size(), 1u);
    const AnsweringPrompter::Asked& confirm = prompter.asked.front();
    // The confirmation is parented to the panel, not the window.
    EXPECT_EQ(confirm.parent, &panel);
    EXPECT_EQ(confirm.prompt.title, "Forget this folder?");
    EXPECT_EQ(confirm.prompt.text,
              "This clears saved access, the local index and Undo history for this folder. Your files stay "
              "where they are.");
    EXPECT_EQ(confirm.prompt.buttons, (QStringList{"Cancel", "Forget folder"}));
    // Return and Escape both mean Cancel: forgetting takes a deliberate click.
    EXPECT_EQ(confirm.prompt.buttons[confirm.prompt.defaultButton], "Cancel");
    EXPECT_EQ(confirm.prompt.buttons[confirm.prompt.escapeButton], "Cancel");
    // forgetting() stays true only while the question is open.
    EXPECT_TRUE(panel.forgetting());

    prompter.press("Cancel");
    EXPECT_FALSE(panel.forgetting());
    EXPECT_FALSE(w.sample());
    EXPECT_TRUE(w.settings());
    EXPECT_EQ(window->view()->settingsPanel(), &panel);
}

// The slot runs on every change of acting and records the Forget button's state only when acting
// turns on; expecting exactly one false means the action started once and the button was already
// disabled by then.
TEST_F(SettingsPanelTest, ForgettingDisablesForgetWhileActingThenFallsBackToTheSampleAndCloses) {
    writeFile(inbox / "kept.txt", "kept");
    connectInbox();
    SettingsPanel& panel = openPanel();
    std::vector<bool> forgetEnabledWhileActing;
    QObject::connect(&w, &Workspace::actingChanged, &panel, [&] {
        if (w.acting()) forgetEnabledWhileActing.push_back(panel.forgetButton()->isEnabled());
    });
    QTest::mouseClick(panel.forgetButton(), Qt::LeftButton);
    prompter.press("Forget folder");
    EXPECT_EQ(forgetEnabledWhileActing, std::vector<bool>{false});
    // Settings close as soon as the answer is given, before the workspace has finished forgetting
    // and rescanning the sample.
    EXPECT_FALSE(w.settings());
    ASSERT_TRUE(waitUntil([&] { return w.sample() && !w.acting() && !w.scanning(); }));
    EXPECT_EQ(window->view()->settingsPanel(), nullptr);
    // Files are never touched by forgetting.
    EXPECT_TRUE(exists(inbox / "kept.txt"));
}

// capacityText fills the worker count and the read limit into a fixed sentence, here 7 and 2.
TEST(SettingsTexts, Capacity) {
    EXPECT_EQ(capacityText(7, 2),
              "Reviews top-level local files. 7 metadata workers · up to 2 concurrent content reads.");
}

}  // namespace
}  // namespace tarnwick::test

namespace tarnwick::test {
namespace {

// A window whose build has an update channel; the feed's server accepts connections and never answers,
// so a check, once asked for, keeps running.
class UpdateCommandsTest : public ::testing::Test {
protected:
    // Listens on a free loopback port, points the update feed at it, and builds Commerce before
    // the window, which keeps a reference to it; the wait lets the startup scan finish before any
    // test acts.
    void SetUp() override {
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        const UpdateChannel channel{
            QUrl(QStringLiteral("https://127.0.0.1:%1/feed").arg(silent.serverPort())), QByteArray(32, 'k')};
        commerce = std::make_unique<Commerce>(channel, &prompter);
        window = std::make_unique<MainWindow>(w, *commerce, prompter);
        window->show();
        ASSERT_TRUE(waitUntil([this] { return w.folder().has_value() && !w.scanning(); }));
    }
    // Each test must leave the workspace idle, so no background work outlives it.
    void TearDown() override { EXPECT_TRUE(waitIdle(w)); }

    // Members are destroyed in reverse order: the window goes first, before the Commerce and
    // Workspace it refers to, and the private home goes last.
    PrivateHome home;
    QTcpServer silent;
    Workspace w;
    AnsweringPrompter prompter;
    std::unique_ptr<Commerce> commerce;
    std::unique_ptr<MainWindow> window;
};

// With a channel configured the panel shows the Check button instead of the note, and the menu
// action starts enabled.
TEST_F(UpdateCommandsTest, CheckCommandsFollowWhetherTheCheckerCanCheck) {
    ASSERT_TRUE(commerce->hasController());
    ASSERT_TRUE(commerce->canCheck());
    QAction* command = window->checkForUpdatesAction();
    EXPECT_TRUE(command->isEnabled());
    w.setSettings(true);
    SettingsPanel* panel = window->view()->settingsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->checkButton()->isHidden());
    EXPECT_EQ(panel->checkButton()->text(), "Check for Updates…");
    EXPECT_TRUE(panel->checkButton()->isEnabled());
    EXPECT_TRUE(panel->updateNote()->isHidden());

    // A running check disables both places; the menu command no longer opens the settings.
    QTest::mouseClick(panel->checkButton(), Qt::LeftButton);
    // Because the silent server never replies, the check stays pending, so canCheck stays false
    // and both commands remain disabled while the button stays visible.
    EXPECT_FALSE(commerce->canCheck());
    EXPECT_FALSE(panel->checkButton()->isEnabled());
    EXPECT_FALSE(command->isEnabled());
    EXPECT_FALSE(panel->checkButton()->isHidden());
}

}  // namespace
}  // namespace tarnwick::test
