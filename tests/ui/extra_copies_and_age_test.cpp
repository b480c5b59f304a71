// SPDX-License-Identifier: GPL-3.0-or-later
// The two review commands in the window: Select Extra Copies (button, shortcut, the Kept marks, the
// freed space in the trash confirmation) and the age filter (the choice, pruning, the hero's figures).
#include "ui/display_text.h"
#include "ui/files/file_area.h"
#include "ui/files/file_list_model.h"
#include "ui/files/filing_confirmation.h"
#include "ui/view_state.h"
#include "ui/window/hero_band.h"
#include "ui/window/main_view.h"
#include "ui_fixture.h"
#include "window_fixture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <filesystem>

namespace tarnwick {
namespace {

using test::EntrySpec;
using test::makeEntries;
using test::urlOf;

// Arrivals in seconds since the reference date; "now" for the age filter is a fixed day after the last.
constexpr double day = 86400;
// A fixed now, 400 days after the reference date, makes ages exact: an arrival at day 399 is one
// day old, one at day 200 is 200 days old.
const QDateTime now = QDateTime::fromSecsSinceEpoch(Instant::referenceOffset + qint64(400 * day), Qt::UTC);

class ReviewTest : public ::testing::Test {
protected:
    // The clock is set before anything reads the time. The area is shown and activated, and the
    // test waits for activation so keyboard shortcuts reach it.
    ReviewTest() {
        w.setClock([] { return now; });
        area.resize(900, 500);
        area.show();
        area.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&area));
    }

    // A missing child records a failure but still returns null to the caller.
    template <class T>
    T* find(const char* name) {
        T* child = area.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString count() { return find<QLabel>("selectionCount")->text(); }
    // The names of the rows the list shows as selected, top to bottom.
    std::vector<std::string> listSelected() {
        std::vector<std::string> names;
        for (int row = 0; row < area.model()->rowCount(); ++row) {
            const QModelIndex index = area.model()->index(row);
            if (area.list()->selectionModel()->isSelected(index))
                names.push_back(index.data().toString().toStdString());
        }
        return names;
    }
    // Each row's accessible text must end with ", Kept" exactly when the row is marked, so a
    // screen reader hears the same mark that is painted.
    std::vector<std::string> kept() {
        std::vector<std::string> names;
        for (int row = 0; row < area.model()->rowCount(); ++row) {
            const QModelIndex index = area.model()->index(row);
            const bool mark = index.data(FileListModel::KeptRole).toBool();
            EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString().endsWith(", Kept"), mark) << row;
            if (mark) names.push_back(index.data().toString().toStdString());
        }
        return names;
    }
    // Ctrl+Shift+A is sent to the list itself.
    void pressSelectExtraCopies() {
        QTest::keyClick(area.list(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    }

    test::PrivateHome home;
    Workspace w;
    ViewState view;
    FileArea area{w, view};
    // Fatal mode aborts on the first model inconsistency the tests' changes cause.
    QAbstractItemModelTester modelTester{area.model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Two groups, R and P. In the inbox the button is hidden, the action disabled and the shortcut
// does nothing.
TEST_F(ReviewTest, SelectExtraCopiesWorksInTheDuplicatesSectionByButtonAndShortcut) {
    w.applyEntries(makeEntries({
        {.name = "Report.pdf", .arrived = 50, .digest = "R"},
        {.name = "Report (1).pdf", .arrived = 40, .digest = "R"},
        {.name = "photo-1.jpg", .arrived = 20, .digest = "P"},
        {.name = "photo-2.jpg", .arrived = 20, .digest = "P"},
        {"notes.txt", 5},
    }));
    auto* button = find<QToolButton>("selectExtraCopies");
    QAction* action = area.selectExtraCopiesAction();
    EXPECT_TRUE(button->isHidden());
    EXPECT_FALSE(action->isEnabled());
    pressSelectExtraCopies();
    EXPECT_TRUE(w.selection().empty()) << "the inbox has no Select Extra Copies";

    w.setSection(Section::duplicates);
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->accessibleName(), "Select Extra Copies");
    pressSelectExtraCopies();
    // From each group the other copies are selected, the kept ones are marked, the count reads 2,
    // and focus moves to the list.
    EXPECT_EQ(listSelected(), (std::vector<std::string>{"Report (1).pdf", "photo-2.jpg"}));
    EXPECT_EQ(kept(), (std::vector<std::string>{"Report.pdf", "photo-1.jpg"}));
    EXPECT_EQ(count(), "2 selected");
    EXPECT_EQ(QApplication::focusWidget(), area.list())
        << "the keyboard goes where the selection is acted on";

    // A click makes the selection the user's own: the marks go.
    test::clickRow(*area.list(), 1);
    EXPECT_TRUE(kept().empty());
    button->click();
    EXPECT_EQ(kept().size(), 2u);

    // Nothing shown, nothing to select.
    w.setQuery(QStringLiteral("no such file"));
    // A query that matches nothing leaves no copies to pick, so both action and button are
    // disabled.
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(ReviewTest, UnderASearchTheListSelectsTheRowsOfTheFilesTheWorkspaceSelected) {
    // Each group's keeper is found among the files the search leaves: the list must select the rows
    // of exactly the others, however many of their group are hidden.
    w.applyEntries(makeEntries({
        {.name = "Invoice.pdf", .arrived = 30, .digest = "I"},
        {.name = "Invoice (1).pdf", .arrived = 20, .digest = "I"},
        {.name = "Invoice (2).pdf", .arrived = 10, .digest = "I"},
        {.name = "Report.pdf", .arrived = 50, .digest = "R"},
        {.name = "Report (1).pdf", .arrived = 40, .digest = "R"},
        {.name = "photo-1.jpg", .arrived = 20, .digest = "P"},
        {.name = "photo-2.jpg", .arrived = 20, .digest = "P"},
    }));
    w.setSection(Section::duplicates);
    // "(" hides Invoice.pdf, Report.pdf and both photos. Invoice (2) is kept and Invoice (1)
    // selected. Report (1), the only visible copy of its group, is marked kept, and nothing of it
    // is selected.
    w.setQuery(QStringLiteral("("));
    pressSelectExtraCopies();
    EXPECT_EQ(listSelected(), (std::vector<std::string>{"Invoice (1).pdf"}));
    EXPECT_EQ(kept(), (std::vector<std::string>{"Invoice (2).pdf", "Report (1).pdf"}));
    EXPECT_EQ(test::selectedUrls(w), (UrlSet{urlOf("Invoice (1).pdf")}));

    // Once more without the search: the list follows the new selection, not the last one.
    w.setQuery(QString());
    // Without the search all four extra copies are selected and the list follows the new
    // selection.
    pressSelectExtraCopies();
    EXPECT_EQ(listSelected(), (std::vector<std::string>{"Invoice (1).pdf", "Invoice (2).pdf",
                                                        "Report (1).pdf", "photo-2.jpg"}));
    EXPECT_EQ(w.selection().size(), 4u);
}

// The rescan adds group A and changes the group order. The mark and the selection must stay on
// Report's files, not on their old row positions.
TEST_F(ReviewTest, TheKeptMarksStayOnTheirFilesWhenARescanAddsAGroupBeforeThem) {
    const std::vector<EntrySpec> files = {
        {.name = "Report.pdf", .arrived = 50, .digest = "R"},
        {.name = "Report (1).pdf", .arrived = 40, .digest = "R"},
    };
    w.applyEntries(makeEntries(files));
    w.setSection(Section::duplicates);
    pressSelectExtraCopies();
    ASSERT_EQ(kept(), (std::vector<std::string>{"Report.pdf"}));

    // The selection survives the rescan, and with it the marks, though the groups now come in
    // another order.
    std::vector<EntrySpec> rescanned = files;
    rescanned.push_back({.name = "Atlas.pdf", .arrived = 10, .digest = "A"});
    rescanned.push_back({.name = "Atlas (1).pdf", .arrived = 20, .digest = "A"});
    w.applyEntries(makeEntries(rescanned));
    EXPECT_EQ(listSelected(), (std::vector<std::string>{"Report (1).pdf"}));
    EXPECT_EQ(kept(), (std::vector<std::string>{"Report.pdf"}));
    EXPECT_EQ(test::keeperNames(w), (std::vector<std::string>{"Report.pdf"}));
}

TEST_F(ReviewTest, TheAgeChoiceFiltersByArrivalPrunesTheSelectionAndFollowsTheWorkspace) {
    // Ages at the fixed now are 1, 20, 200 and 399 days. The filter shows only files older than
    // the chosen age.
    w.applyEntries(makeEntries({
        {"new.txt", 399 * day},
        {"last month.txt", 380 * day},
        {"last spring.txt", 200 * day},
        {"ancient.txt", 1 * day},
    }));
    test::selectUrls(w, {urlOf("new.txt"), urlOf("last spring.txt")});
    auto* age = find<QComboBox>("ageFilter");
    EXPECT_EQ(age->accessibleName(), "Show files by age");
    EXPECT_EQ(age->currentText(), "Any age");

    // From the keyboard: each arrow key is a choice.
    age->setFocus(Qt::TabFocusReason);
    // One Down gives week, which hides new.txt. The selection is pruned to the still-shown last
    // spring.txt.
    QTest::keyClick(age, Qt::Key_Down);
    EXPECT_EQ(w.ageFilter(), AgeFilter::week);
    EXPECT_EQ(test::shownTexts(*area.model()),
              (std::vector<std::string>{"last month.txt", "last spring.txt", "ancient.txt"}));
    EXPECT_EQ(test::selectedUrls(w), UrlSet{urlOf("last spring.txt")});
    EXPECT_EQ(count(), "1 selected");

    QTest::keyClick(age, Qt::Key_Down);
    QTest::keyClick(age, Qt::Key_Down);
    // Two more presses reach three months, leaving the 200- and 399-day files.
    EXPECT_EQ(w.ageFilter(), AgeFilter::threeMonths);
    EXPECT_EQ(test::shownTexts(*area.model()), (std::vector<std::string>{"last spring.txt", "ancient.txt"}));

    // Set elsewhere (a launch that remembered it), the choice shows it.
    w.setAgeFilter(AgeFilter::year);
    EXPECT_EQ(age->currentText(), "Older than a year");
    EXPECT_EQ(test::shownTexts(*area.model()), std::vector<std::string>{"ancient.txt"});
    w.setQuery(QStringLiteral("last"));
    EXPECT_EQ(find<QLabel>("emptyTitle")->text(), "No matching files");
    w.setQuery(QString());
    // With only a one-day-old file, the empty list's caption names the chosen age.
    w.applyEntries(makeEntries({{"new.txt", 399 * day}}));
    EXPECT_EQ(find<QLabel>("emptyCaption")->text(), "No file here is older than a year.");
}

// The 3,000,000,000-byte file has one link and counts. The 500,000,000-byte one has two links, so
// its data stays, and only 3,000,000,000 bytes are freed.
TEST(FreedSpace, CountsOnlyFilesWithoutOtherHardLinks) {
    EntryList chosen = makeEntries({{"a (1).iso", 1, 3'000'000'000}, {"b (1).iso", 1, 500'000'000}});
    chosen[1].stamp.links = 2;  // its data stays with its other name
    EXPECT_EQ(freedSpaceLine(chosen),
              "Frees " + fileSizeText(3'000'000'000) +
                  " once the Trash is emptied; one copy of each file stays in the inbox.");
}

class ReviewWindowTest : public test::WindowTest {};

// Three identical 2000-byte reports give one keeper and two extra copies, so trashing frees 4000
// bytes.
TEST_F(ReviewWindowTest, ExtraCopiesGoToTheTrashAfterAConfirmationThatSaysWhatItFrees) {
    for (const char* name : {"Report.pdf", "Report (1).pdf", "Report copy.pdf"})
        test::writeFile(inbox / name, std::string(2000, 'r'));
    test::writeFile(inbox / "keep.txt", "other");
    connectInbox();
    auto* area = window->findChild<FileArea*>();
    w.setSection(Section::duplicates);
    area->selectExtraCopiesAction()->trigger();
    ASSERT_EQ(w.selection().size(), 2u);

    // Archiving says nothing of space; trashing does, and the keepers stay.
    area->archiveAction()->trigger();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_FALSE(prompter.asked.front().prompt.text.contains("Frees"));
    prompter.press(QStringLiteral("Cancel"));
    area->trashAction()->trigger();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked.front().prompt.text.endsWith(
        "\nFrees " + fileSizeText(4000) +
        " once the Trash is emptied; one copy of each file stays in the inbox."))
        << prompter.asked.front().prompt.text.toStdString();
    // The confirming button's text carries the selection count. Afterwards only the keeper
    // remains, and the keeper marks are cleared.
    prompter.press(QStringLiteral("Move to Trash · 2 selected"));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w.problem());
    EXPECT_TRUE(test::exists(inbox / "Report.pdf"));
    EXPECT_FALSE(test::exists(inbox / "Report (1).pdf"));
    EXPECT_FALSE(test::exists(inbox / "Report copy.pdf"));
    EXPECT_TRUE(w.keepers().empty());
}

// The files total 2000 bytes. With a month filter at the real time nothing is old enough, hence 0.
TEST_F(ReviewWindowTest, TheHeroSaysWhatTheAgeFilterLeavesWhateverTheSearch) {
    test::writeFile(inbox / "a.dmg", std::string(1500, 'a'));
    test::writeFile(inbox / "b.txt", std::string(500, 'b'));
    connectInbox();
    QLabel* subtitle = window->view()->heroBand()->subtitle();
    EXPECT_EQ(subtitle->text(), "2 files  ·  " + fileSizeText(2000));
    w.setAgeFilter(AgeFilter::month);
    EXPECT_EQ(subtitle->text(), "0 files  ·  " + fileSizeText(0) + " older than a month");
    // Forty days on, both are old enough; the search does not change the figures.
    w.setClock([] { return QDateTime::currentDateTime().addDays(40); });
    w.setQuery(QStringLiteral("a.dmg"));
    EXPECT_EQ(subtitle->text(), "2 files  ·  " + fileSizeText(2000) + " older than a month");
    // The installers section counts only a.dmg's 1500 bytes. Duplicates has no groups, with or
    // without the age filter.
    w.setSection(Section::installers);
    EXPECT_EQ(subtitle->text(), "1 files  ·  " + fileSizeText(1500) + " older than a month");
    w.setSection(Section::duplicates);
    EXPECT_EQ(subtitle->text(), "0 matching groups  ·  0 files older than a month");
    w.setAgeFilter(AgeFilter::any);
    EXPECT_EQ(subtitle->text(), "0 matching groups  ·  0 files");
}

}  // namespace
}  // namespace tarnwick
