// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/art/micro.h"
#include "ui/files/file_area.h"
#include "ui/files/file_list_model.h"
#include "ui/view_state.h"
#include "ui/widgets/plain_button.h"
#include "ui/widgets/spinner.h"
#include "ui/window/header_bar.h"
#include "ui/window/hero_band.h"
#include "ui/window/main_view.h"
#include "ui/window/settings_panel.h"
#include "ui/window/sidebar.h"
#include "ui_fixture.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace tarnwick::test {
namespace {

// Fixture giving short access to the main view's sidebar, header bar and hero band.
class MainWindowTest : public WindowTest {
protected:
    MainView& view() { return *window->view(); }
    Sidebar& sidebar() { return *view().sidebar(); }
    HeaderBar& header() { return *view().headerBar(); }
    HeroBand& hero() { return *view().heroBand(); }
};

TEST_F(MainWindowTest, SampleWorkspaceAndThenAConnectedFolder) {
    // Before any folder is connected, the window shows the sample workspace.
    EXPECT_TRUE(w.sample());
    EXPECT_EQ(header().folderLabel()->text(), "Sample inbox");
    EXPECT_FALSE(sidebar().sampleCard()->isHidden());
    EXPECT_EQ(sidebar().folderButton()->text(), "Connect folder…");

    // One file of 1,234 bytes: the count stays "files" and the size is in decimal units.
    writeFile(inbox / "report.pdf", std::string(1234, 'x'));
    // Connecting the inbox replaces the sample: its card hides and the folder button changes
    // wording.
    connectInbox();
    EXPECT_EQ(header().folderLabel()->text(), "Downloads");
    EXPECT_TRUE(sidebar().sampleCard()->isHidden());
    EXPECT_EQ(sidebar().folderButton()->text(), "Change folder…");
    EXPECT_EQ(hero().title()->text(), "Download inbox");
    EXPECT_EQ(hero().caption()->text(), "LOCAL LIBRARY");
    EXPECT_EQ(hero().subtitle()->text(), "1 files  ·  1.2 kB");
    EXPECT_EQ(header().statusLabel()->text(), "Up to date");
}

TEST_F(MainWindowTest, InboxCountUsesTheLocaleGrouping) {
    // 1001 files cross the thousand boundary, so a grouping separator must appear.
    for (int i = 0; i < 1001; ++i) writeFile(inbox / ("f" + std::to_string(i) + ".txt"), std::to_string(i));
    connectInbox();
    ASSERT_EQ(w.rows().size(), 1001u);
    // The United States locale is set only while the text is read, then reset to C before the
    // check, so a failure still leaves later tests in the C locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    w.setSection(Section::inbox);  // any notification redraws the band
    const QString text = hero().subtitle()->text();
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(text.startsWith("1,001 files  ·  ")) << text.toStdString();
}

TEST_F(MainWindowTest, WhileAScanRunsTheSpinnerShowsAndRefreshIsDisabled) {
    connectInbox();
    // One snapshot per scanningChanged signal.
    struct Seen {
        bool scanning, spinnerShown, refreshEnabled;
    };
    std::vector<Seen> seen;
    // Each change of scanning records the flag with the spinner and refresh button as they are at
    // that moment; using the header as context drops the connection if the header goes away.
    QObject::connect(&w, &Workspace::scanningChanged, &header(), [&] {
        seen.push_back(
            {w.scanning(), !header().spinner()->isHidden(), header().refreshButton()->isEnabled()});
    });
    writeFile(inbox / "new.txt", "new");
    window->refreshAction()->trigger();
    // Waits up to 20 seconds for a snapshot saying the scan ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty() && !seen.back().scanning; }, 20000));
    ASSERT_GE(seen.size(), 2u);
    // The first snapshot is the start of the scan and the last is its end.
    EXPECT_TRUE(seen.front().scanning);
    EXPECT_TRUE(seen.front().spinnerShown);
    EXPECT_FALSE(seen.front().refreshEnabled);
    EXPECT_FALSE(seen.back().spinnerShown);
    EXPECT_TRUE(seen.back().refreshEnabled);
    EXPECT_EQ(header().refreshButton()->toolTip(), "Refresh folder");
}

TEST_F(MainWindowTest, RefreshDuringAScanRunsExactlyOneMoreScan) {
    connectInbox();
    int scansStarted = 0;
    QObject::connect(&w, &Workspace::statusChanged, &header(), [&] {
        // A status of "Reading folder" marks the start of a scan, so the counter counts scans.
        if (w.status() != "Reading folder") return;
        // Both asked while the first scan runs: they add up to one further scan.
        if (++scansStarted == 1) {
            window->refreshAction()->trigger();
            window->refreshAction()->trigger();
        }
    });
    // Starts scan 1; its start handler then asks twice more.
    window->refreshAction()->trigger();
    // A further scan would start as the second one ends, before anything else runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scansStarted >= 2 && !w.scanning(); }, 20000));
    // The two requests made during scan 1 produce scan 2 and nothing after it.
    EXPECT_EQ(scansStarted, 2);
}

TEST_F(MainWindowTest, PausedMonitoringReplacesTheStatus) {
    w.togglePause();
    EXPECT_EQ(header().statusLabel()->text(), "Monitoring paused");
    // A manual refresh while paused must not replace the paused status.
    window->refreshAction()->trigger();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(header().statusLabel()->text(), "Monitoring paused");
    // Resuming brings back the normal status once idle.
    w.togglePause();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(header().statusLabel()->text(), "Up to date");
}

// One parameter set: how many two-file duplicate groups to create, and the texts expected for the
// sidebar count, the review button (empty when it should be hidden) and the duplicates subtitle.
struct DuplicatesCase {
    int groups;
    QString sidebarCount;
    QString review;
    QString duplicatesSubtitle;

    // Names the case by its group count in test output.
    friend void PrintTo(const DuplicatesCase& c, std::ostream* os) { *os << c.groups << " groups"; }
};

class DuplicateCounts : public MainWindowTest, public ::testing::WithParamInterface<DuplicatesCase> {};

TEST_P(DuplicateCounts, SidebarHeroAndReviewButton) {
    const DuplicatesCase& c = GetParam();
    // Each group is two files with the same text, distinct from every other group; single.txt
    // matches nothing, so it joins no group.
    for (int g = 0; g < c.groups; ++g)
        for (int copy = 0; copy < 2; ++copy)
            writeFile(inbox / ("g" + std::to_string(g) + "-" + std::to_string(copy) + ".txt"),
                      "content of group " + std::to_string(g));
    writeFile(inbox / "single.txt", "only one of these");
    connectInbox();

    EXPECT_EQ(sidebar().sectionButton(Section::duplicates)->trailingText(), c.sidebarCount);
    // The review button hides exactly when no review text is expected.
    EXPECT_EQ(hero().reviewButton()->isHidden(), c.review.isEmpty());
    EXPECT_EQ(hero().reviewButton()->text(), c.review);

    // A file is selected first, so the switch to duplicates can be seen to empty the selection.
    test::selectUrls(w, {FileUrl::fromPath(inbox / "single.txt")});
    if (!c.review.isEmpty()) {
        QTest::mouseClick(hero().reviewButton(), Qt::LeftButton);
        EXPECT_EQ(w.section(), Section::duplicates);
        EXPECT_TRUE(w.selection().empty());
    } else {
        // With no button to click, the section is set directly so the subtitle can still be
        // checked.
        w.setSection(Section::duplicates);
    }
    EXPECT_EQ(hero().title()->text(), "Duplicates");
    EXPECT_EQ(hero().subtitle()->text(), c.duplicatesSubtitle);
    // Inside the duplicates section the review button hides for each count.
    EXPECT_TRUE(hero().reviewButton()->isHidden());
}

INSTANTIATE_TEST_SUITE_P(
    Groups, DuplicateCounts,
    ::testing::Values(DuplicatesCase{0, "", "", "0 matching groups  ·  0 files"},
                      DuplicatesCase{1, "1", "Review 1 duplicate group", "1 matching groups  ·  2 files"},
                      DuplicatesCase{3, "3", "Review 3 duplicate groups", "3 matching groups  ·  6 files"}),
    [](const ::testing::TestParamInfo<DuplicatesCase>& info) {
        return std::to_string(info.param.groups) + "Groups";
    });

TEST_F(MainWindowTest, ChoosingASectionEmptiesTheSelectionAlsoWhenAlreadyShown) {
    writeFile(inbox / "a.txt", "a");
    connectInbox();
    // Activity appears twice: the second click hits the section already shown and must still empty
    // the selection.
    const struct {
        Section section;
        const char* title;
        const char* caption;
    } sections[] = {{Section::inbox, "Download inbox", "LOCAL LIBRARY"},
                    {Section::installers, "Installers", "LOCAL LIBRARY"},
                    {Section::activity, "Activity", "FILING JOURNAL"},
                    {Section::activity, "Activity", "FILING JOURNAL"}};
    for (const auto& s : sections) {
        test::selectUrls(w, {FileUrl::fromPath(inbox / "a.txt")});
        QTest::mouseClick(sidebar().sectionButton(s.section), Qt::LeftButton);
        EXPECT_EQ(w.section(), s.section);
        EXPECT_TRUE(w.selection().empty());
        EXPECT_TRUE(sidebar().sectionButton(s.section)->isChecked());
        EXPECT_EQ(hero().title()->text(), s.title);
        EXPECT_EQ(hero().caption()->text(), s.caption);
    }
    // After the loop the activity section is shown; nothing has been filed, so it reports zero
    // actions.
    EXPECT_EQ(hero().subtitle()->text(), "0 recorded actions");
    w.setSection(Section::installers);
    EXPECT_EQ(hero().subtitle()->text(), "Disk images and installer packages in this folder");
}

TEST_F(MainWindowTest, OneRecordedActionIsSingular) {
    writeFile(inbox / "a.txt", "a");
    connectInbox();
    test::selectUrls(w, {FileUrl::fromPath(inbox / "a.txt")});
    // Archiving the one file records one action, which the subtitle names in the singular.
    w.applyFiling(Filing::archive);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.history().size() == 1 && !w.acting(); }, 20000));
    w.setSection(Section::activity);
    EXPECT_EQ(hero().subtitle()->text(), "1 recorded action");
}

TEST_F(MainWindowTest, TheProblemAlertShowsTheMessageAndOkClearsIt) {
    // Trashing both copies of a group is refused with a message for the user.
    writeFile(inbox / "a.txt", "same");
    writeFile(inbox / "b.txt", "same");
    connectInbox();
    // a.txt and b.txt hold the same text, so they form one matching group.
    ASSERT_EQ(w.duplicateSets().size(), 1u);
    test::selectUrls(w, {FileUrl::fromPath(inbox / "a.txt"), FileUrl::fromPath(inbox / "b.txt")});
    // Trashing both would leave the group with no copy in the inbox, so it is refused.
    w.applyFiling(Filing::trash);
    ASSERT_EQ(prompter.asked.size(), 1u);
    const Prompt& alert = prompter.asked.front().prompt;
    EXPECT_EQ(alert.title, "Tarnwick");
    EXPECT_EQ(alert.text, "Keep one file from each matching group in the inbox.");
    EXPECT_EQ(alert.buttons, QStringList{"OK"});
    // The alert is parented to the main window.
    EXPECT_EQ(prompter.asked.front().parent, window.get());
    prompter.press("OK");
    // OK clears the problem and closes the alert.
    EXPECT_FALSE(w.problem().has_value());
    EXPECT_TRUE(prompter.asked.empty());
}

// The keep-one guard as the user meets it: both copies selected in the list, Archive…, confirmed; the
// alert explains, and both files stay where they are.
TEST_F(MainWindowTest, ArchivingBothCopiesIsRefusedBeforeAnyConfirmationAndMovesNothing) {
    writeFile(inbox / "a.txt", "same");
    writeFile(inbox / "b.txt", "same");
    connectInbox();
    auto* files = window->findChild<FileArea*>();
    ASSERT_NE(files, nullptr);
    for (const char* name : {"a.txt", "b.txt"}) {
        const std::optional<int> row = files->model()->rowOf(FileUrl::fromPath(inbox / name));
        ASSERT_TRUE(row) << name;
        // Ctrl-click adds each row to the selection.
        clickRow(*files->list(), *row, Qt::ControlModifier);
    }
    ASSERT_EQ(w.selection().size(), 2u);
    files->findChild<QAbstractButton*>(QStringLiteral("archiveButton"))->click();
    // The refusal comes in place of the confirmation: the user is not asked to agree to a move.
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked.front().prompt.text, "Keep one file from each matching group in the inbox.");
    // Nothing is moving while the refusal is shown.
    EXPECT_FALSE(w.acting());
    prompter.press("OK");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(readFile(inbox / "a.txt"), "same");
    EXPECT_EQ(readFile(inbox / "b.txt"), "same");
    // Neither file reached the archive folder, and no action was recorded.
    EXPECT_FALSE(exists(inbox / "Tarnwick Archive/a.txt") || exists(inbox / "Tarnwick Archive/b.txt"));
    EXPECT_TRUE(w.history().empty());
}

// A folder that cannot be watched (here: no file descriptor left for the watch) is still scanned, and
// the status says that changes show only when the user refreshes.
TEST_F(MainWindowTest, AFolderThatCannotBeWatchedSaysManualRefresh) {
    writeFile(inbox / "a.txt", "a");
    connectInbox();
    EXPECT_EQ(header().statusLabel()->text(), "Up to date");
    // Pausing first lets the later resume create the watch while the limit is tight.
    w.togglePause();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The next descriptor would take the lowest free number: a limit there refuses it.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    w.togglePause();  // resuming makes the watch at once; its scan runs on a later turn
    // The limit is restored at once, so the scan that follows on a later turn can open files.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w.paused());
    ASSERT_EQ(w.rows().size(), 1u);
    EXPECT_EQ(header().statusLabel()->text(), "Manual refresh");
}

// Forgetting the folder when no sample can be opened in its place leaves no folder at all: the header
// and the settings say so, and nothing of the forgotten folder is listed.
TEST_F(MainWindowTest, WithNoFolderLeftTheHeaderAndSettingsSaySo) {
    writeFile(inbox / "a.txt", "a");
    connectInbox();
    // The sample folder's path is turned into a plain file, so no sample can be made there.
    const std::string sample = home / ".local/share/Tarnwick/Sample inbox";
    std::filesystem::remove_all(sample);
    writeFile(sample, "not a folder");
    // Forgetting the connected folder then leaves neither a folder nor a sample.
    w.forgetFolder();
    ASSERT_TRUE(waitIdle());
    ASSERT_FALSE(w.folder());
    EXPECT_FALSE(w.sample());
    EXPECT_TRUE(w.rows().empty());
    // The header falls back to a generic folder label and an unavailable status.
    EXPECT_EQ(header().folderLabel()->text(), "Local folder");
    EXPECT_EQ(header().statusLabel()->text(), "Library unavailable");
    ASSERT_EQ(prompter.asked.size(), 1u);  // the reason the sample could not be made
    prompter.press("OK");
    // The settings panel reports the missing folder too.
    w.setSettings(true);
    ASSERT_NE(view().settingsPanel(), nullptr);
    EXPECT_EQ(view().settingsPanel()->folderLabel()->text(), "No folder selected");
    w.setSettings(false);
}

TEST_F(MainWindowTest, AMessageThatReplacesTheShownOneIsShownBeforeItIsCleared) {
    w.setProblem(QStringLiteral("first"));
    // A second problem arrives while the first is still shown.
    w.setProblem(QStringLiteral("second"));
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked.front().prompt.text, "first");
    prompter.press("OK");
    // Only after OK does the second message appear, on its own.
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked.front().prompt.text, "second");
    EXPECT_EQ(w.problem(), std::optional<QString>("second"));
    prompter.press("OK");
    EXPECT_FALSE(w.problem().has_value());
}

TEST_F(MainWindowTest, MenuCommandsTitlesAndKeys) {
    // Each menu command with its expected title and shortcut; About and Check for Updates have
    // none.
    const struct {
        QAction* action;
        const char* title;
        QKeySequence keys;
    } commands[] = {
        {window->connectAction(), "Connect Folder…", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {window->refreshAction(), "Refresh Inbox", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {window->settingsAction(), "Settings…", QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {window->aboutAction(), "About Tarnwick", QKeySequence()},
        {window->checkForUpdatesAction(), "Check for Updates…", QKeySequence()},
    };
    for (const auto& c : commands) {
        EXPECT_EQ(c.action->text(), c.title);
        EXPECT_EQ(c.action->shortcut(), c.keys) << c.title;
        EXPECT_TRUE(c.action->isEnabled()) << c.title;
    }
    // Busy or not, the folder commands stay enabled.
    w.refresh();
    EXPECT_TRUE(window->connectAction()->isEnabled());
    EXPECT_TRUE(window->refreshAction()->isEnabled());
}

TEST_F(MainWindowTest, ConnectFolderAsksInDownloadsAndNotWhileFilesMove) {
    std::vector<FolderPanel> asked;
    // The chooser records each request and answers as if cancelled, so no folder changes.
    w.setFolderChooser([&](const FolderPanel& panel) -> std::optional<QString> {
        asked.push_back(panel);
        return std::nullopt;
    });
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(asked.size(), 1u);
    // The first request opens in the Downloads folder of the private home.
    EXPECT_EQ(asked[0].startFolder, QString::fromStdString(home / "Downloads"));

    writeFile(inbox / "a.txt", "a");
    connectInbox();
    EXPECT_TRUE(sidebar().folderButton()->isEnabled());
    std::vector<bool> buttonEnabledWhileActing;
    // At the start of a filing, the handler records whether the folder button is enabled and tries
    // both ways to connect a folder; neither may reach the chooser.
    QObject::connect(&w, &Workspace::actingChanged, window.get(), [&] {
        if (!w.acting()) return;
        buttonEnabledWhileActing.push_back(sidebar().folderButton()->isEnabled());
        window->connectAction()->trigger();
        QTest::mouseClick(sidebar().folderButton(), Qt::LeftButton);
    });
    test::selectUrls(w, {FileUrl::fromPath(inbox / "a.txt")});
    w.applyFiling(Filing::archive);
    ASSERT_TRUE(waitIdle());
    // Exactly one record, because the handler returns early unless acting has just turned true.
    EXPECT_EQ(buttonEnabledWhileActing, std::vector<bool>{false});
    // The count is still the single request from Ctrl+O.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(sidebar().folderButton()->isEnabled());
}

TEST_F(MainWindowTest, SettingsOpensFromTheMenuTheSidebarAndCheckForUpdates) {
    // The three ways to open settings, tried in turn.
    const std::vector<std::function<void()>> openers = {
        [&] { QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier); },
        [&] { QTest::mouseClick(sidebar().settingsButton(), Qt::LeftButton); },
        // With no update channel the command explains the update state in the settings.
        [&] { window->checkForUpdatesAction()->trigger(); },
    };
    for (const auto& open : openers) {
        // Each way must show the panel window-modal. Done clears the flag, and the panel's removal
        // is awaited before the next way starts.
        open();
        EXPECT_TRUE(w.settings());
        ASSERT_NE(view().settingsPanel(), nullptr);
        EXPECT_TRUE(view().settingsPanel()->isVisible());
        EXPECT_EQ(view().settingsPanel()->windowModality(), Qt::WindowModal);
        QTest::mouseClick(view().settingsPanel()->doneButton(), Qt::LeftButton);
        EXPECT_FALSE(w.settings());
        EXPECT_TRUE(QTest::qWaitFor([&] { return view().settingsPanel() == nullptr; }, 5000));
    }
}

TEST_F(MainWindowTest, TheSheetFollowsTheSettingsFlagAndEscapeClosesIt) {
    w.setSettings(true);
    ASSERT_NE(view().settingsPanel(), nullptr);
    w.setSettings(false);
    // Clearing the flag removes the panel, which the wait allows to happen later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().settingsPanel() == nullptr; }, 5000));

    w.setSettings(true);
    ASSERT_NE(view().settingsPanel(), nullptr);
    // Escape inside the panel clears the settings flag.
    QTest::keyClick(view().settingsPanel(), Qt::Key_Escape);
    EXPECT_FALSE(w.settings());
}

TEST_F(MainWindowTest, ViewStateStartsAutomaticAndByNewest) {
    // In a fresh view no inspector override is set and sorting is by newest, not by name.
    EXPECT_FALSE(view().viewState().inspectorOverride().has_value());
    EXPECT_FALSE(view().viewState().sortName());
}

}  // namespace
}  // namespace tarnwick::test
