// SPDX-License-Identifier: GPL-3.0-or-later
// The window driven from the keyboard alone: Tab follows the screen, the search has its keys, and the
// keyboard's place in a list survives a filing and an undo.
#include "ui/activity/activity_area.h"
#include "ui/files/file_area.h"
#include "ui/files/file_list_model.h"
#include "ui/files/file_row_delegate.h"
#include "ui/palette.h"
#include "ui_fixture.h"
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gmock/gmock.h>

namespace tarnwick::test {
namespace {

// Fixture with four text files in the connected inbox and the window's FileArea, checked to list
// all four before each test.
class KeyboardTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Newest first: the arrival order of these files is the order they are written in, reversed.
        for (const char* name : {"d.txt", "c.txt", "b.txt", "a.txt"}) {
            writeFile(inbox.path() + "/" + name, name);
            // The pause keeps the writes apart in time, which the newest-first order relies on.
            QTest::qWait(5);
        }
        connectInbox();
        area = window->findChild<FileArea*>();
        ASSERT_NE(area, nullptr);
        ASSERT_EQ(area->model()->rowCount(), 4);
    }

    QWidget* focus() const { return QApplication::focusWidget(); }
    // The current row's display text, which the filing tests compare with entries of shownTexts.
    QString currentName() const { return area->list()->currentIndex().data().toString(); }

    FileArea* area = nullptr;
};

TEST_F(KeyboardTest, TabFollowsTheScreenFromTheSearchToTheActionBar) {
    // Selects the first row. The last three expected stops are action-bar buttons, and Qt never
    // gives focus to a disabled widget.
    clickRow(*area->list(), 0);
    auto* search = area->findChild<QLineEdit*>(QStringLiteral("search"));
    const std::vector<QWidget*> expected{
        search,
        area->findChild<QToolButton*>(QStringLiteral("sortSwitch")),
        area->findChild<QComboBox*>(QStringLiteral("ageFilter")),
        area->findChild<QPushButton*>(QStringLiteral("openProvenanceInspector")),
        area->list(),
        area->findChild<QToolButton*>(QStringLiteral("trashButton")),
        area->findChild<QPushButton*>(QStringLiteral("archiveButton")),
        area->findChild<QPushButton*>(QStringLiteral("fileButton"))};
    search->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> reached;
    // Presses Tab up to 40 times, recording each expected widget as focus reaches it and skipping
    // any other. Comparing whole vectors checks the order and that no stop repeats early; the cap
    // ends a Tab cycle that misses a stop.
    for (int i = 0; i < 40 && reached.size() < expected.size(); ++i) {
        if (std::find(expected.begin(), expected.end(), focus()) != expected.end())
            reached.push_back(focus());
        QTest::keyClick(focus(), Qt::Key_Tab);
    }
    EXPECT_EQ(reached, expected);
}

TEST_F(KeyboardTest, FindFocusesTheSearchEscapeClearsItAndSelectAllTakesTheShownRows) {
    area->list()->setFocus();
    // Ctrl+F pressed in the list moves focus to the search field.
    QTest::keyClick(focus(), Qt::Key_F, Qt::ControlModifier);
    auto* search = area->findChild<QLineEdit*>(QStringLiteral("search"));
    ASSERT_EQ(focus(), search);
    QTest::keyClicks(search, "b");
    EXPECT_EQ(w.query(), "b");
    // Escape clears both the typed text and the workspace query.
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_EQ(w.query(), "");
    EXPECT_EQ(search->text(), "");

    // Inside the search Ctrl+A selects its text; in the list it selects every file the search shows.
    QTest::keyClicks(search, ".txt");
    area->list()->setFocus();
    // ".txt" matches all four files, so Ctrl+A in the list selects all four.
    QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.selection().size(), 4u);
    w.setSelection({});
    search->setFocus();
    search->setText(QStringLiteral("a"));
    // Field text and query are both set to "a", which leaves only a.txt shown.
    w.setQuery(QStringLiteral("a"));
    area->list()->setFocus();
    QTest::keyClick(focus(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(test::selectedUrls(w), UrlSet{FileUrl::fromPath(inbox.path() + "/a.txt")});
}

TEST_F(KeyboardTest, AfterAConfirmationTheListHasTheKeyboardOnTheNearestRow) {
    const std::vector<std::string> before = shownTexts(*area->model());
    clickRow(*area->list(), 1);
    // The text on row 1 before anything is filed.
    const std::string acted = before[1];
    // Cancelling leaves the keyboard on the file it was on.
    QTest::mouseClick(area->findChild<QPushButton*>(QStringLiteral("archiveButton")), Qt::LeftButton);
    prompter.press(QStringLiteral("Cancel"));
    EXPECT_EQ(focus(), area->list());
    EXPECT_EQ(currentName().toStdString(), acted);

    QTest::mouseClick(area->findChild<QPushButton*>(QStringLiteral("archiveButton")), Qt::LeftButton);
    prompter.press(QStringLiteral("Archive · 1 selected"));
    // Waits for the move and the rescan to finish, with one of the four rows gone.
    ASSERT_TRUE(waitUntil([&] { return !w.acting() && !w.scanning() && area->model()->rowCount() == 3; }));
    EXPECT_EQ(focus(), area->list());
    // Row 1 left the list, so the file that was on row 2 now sits on row 1 and keeps the keyboard.
    EXPECT_EQ(currentName().toStdString(), before[2]) << "the row that took the archived file's place";
}

TEST_F(KeyboardTest, AfterUndoTheKeyboardStaysOnItsRecord) {
    // Three single-file archives, each of the current first row, leave three records in the
    // history.
    for (int i = 0; i < 3; ++i) {
        clickRow(*area->list(), 0);
        // Choosing archive raises the confirmation that the prompter then answers.
        w.setFiling(Filing::archive);
        prompter.press(QStringLiteral("Archive · 1 selected"));
        ASSERT_TRUE(waitIdle());
    }
    w.setSection(Section::activity);
    auto* activity = window->findChild<ActivityArea*>();
    HistoryListView& list = *activity->list();
    ASSERT_EQ(list.model()->rowCount(), 3);
    list.setFocus();
    list.setCurrentIndex(list.model()->index(1, 0));
    // Return on the middle record; the wait ends when history entry 1 reads "restored".
    QTest::keyClick(&list, Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([&] { return !w.acting() && !w.scanning() && w.history()[1].state == "restored"; }));
    // The record changed state, yet the keyboard stays on row 1 and the list keeps focus.
    EXPECT_EQ(list.currentIndex().row(), 1);
    EXPECT_EQ(focus(), &list);
}

// On a selected row of the focused list (the accent fill), a document's glyph (accent on a wash of
// accent) must still stand out.
TEST_F(KeyboardTest, GlyphsStayVisibleOnASelectedRow) {
    clickRow(*area->list(), 0);
    area->list()->setFocus();
    const QModelIndex index = area->model()->index(0, 0);
    // Row 0 must be a document for the accent-on-accent case to apply.
    ASSERT_EQ(index.data(FileListModel::KindRole).toInt(), int(Kind::documents));
    QStyleOptionViewItem option;
    option.rect = area->list()->visualRect(index);
    const QRect glyph =
        static_cast<FileRowDelegate*>(area->list()->itemDelegate())->layout(option, index).glyph;
    const QImage image = area->list()->viewport()->grab().toImage();
    const QColor accent = Palette::accent();
    // A pixel 20 pixels in from the row's right edge, at mid-height, must be the accent. This
    // proves the row is drawn selected before the glyph is judged.
    ASSERT_EQ(image.pixelColor(option.rect.right() - 20, option.rect.center().y()).rgb(), accent.rgb())
        << "the row is painted selected";
    int standingOut = 0;
    for (int y = glyph.top(); y <= glyph.bottom(); ++y) {
        for (int x = glyph.left(); x <= glyph.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel stands out when its red, green and blue differences from the accent sum to
            // more than 90. For example, 40 in each channel gives 120. More than half the glyph's
            // pixels must pass.
            if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                    std::abs(c.blue() - accent.blue()) >
                90)
                ++standingOut;
        }
    }
    EXPECT_GT(standingOut, glyph.width() * glyph.height() / 2);
}

}  // namespace
}  // namespace tarnwick::test
