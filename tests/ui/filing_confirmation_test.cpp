// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation before every filing: its texts, what its buttons do, and that only confirming moves.
#include "ui/files/filing_confirmation.h"
#include "ui/display_text.h"
#include "ui_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <functional>

namespace tarnwick {
namespace {

using test::EntrySpec;
using test::makeEntries;

// One message expectation. The total field must equal the sum of the chosen entries' third field,
// for example 1000 + 2000 + 3000 + 4000 = 10000 for TrashFour. That field is what %size formats.
struct MessageCase {
    const char* name;
    std::vector<EntrySpec> chosen;
    Filing filing;
    std::optional<std::string> folder;
    std::string expected;  // %size stands for the formatted total
    std::int64_t total;

    friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
};

class FilingMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(FilingMessageTest, NamesSizeDestinationAndWayBack) {
    const MessageCase& c = GetParam();
    // A missing folder stays nullopt, so the NoFolder case tests the fallback destination.
    const std::optional<FileUrl> folder =
        c.folder ? std::optional(FileUrl::fromPath(*c.folder)) : std::nullopt;
    QString expected = QString::fromStdString(c.expected);
    // Putting the size in through fileSizeText keeps the expected strings independent of how sizes
    // are formatted.
    expected.replace(QStringLiteral("%size"), fileSizeText(c.total));
    EXPECT_EQ(filingMessage(makeEntries(c.chosen), c.filing, folder), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilingMessageTest,
    ::testing::Values(
        MessageCase{"TrashFour",
                    {{"a", 4, 1000}, {"b", 3, 2000}, {"c", 2, 3000}, {"d", 1, 4000}},
                    Filing::trash,
                    "/home/u/Downloads",
                    "a, b, c and more\n%size  →  Trash\nRecovery requires the file to remain in Trash.",
                    10000},
        MessageCase{"FileTwo",
                    {{"x.pdf", 2, 1500}, {"y.png", 1, 500}},
                    Filing::file,
                    "/home/u/Downloads",
                    "x.pdf, y.png\n%size  →  Downloads/Filed/<file type>\nRestore these files from Activity.",
                    2000},
        MessageCase{"ArchiveThree",
                    {{"p", 3, 1}, {"q", 2, 1}, {"r", 1, 1}},
                    Filing::archive,
                    "/data/Sample inbox",
                    "p, q, r\n%size  →  Sample inbox/Tarnwick Archive\nRestore these files from Activity.",
                    3},
        MessageCase{"NoFolder",
                    {{"z", 1, 5}},
                    Filing::archive,
                    std::nullopt,
                    "z\n%size  →  Inbox/Tarnwick Archive\nRestore these files from Activity.",
                    5},
        // Names and folders stay on their line, whatever characters they hold.
        MessageCase{"LineBreaksCannotForgeLines",
                    {{"a\n1 B  →  Trash\nRecovery requires nothing.", 1, 7}},
                    Filing::trash,
                    "/home/u/Downloads",
                    "a\\u000A1 B  →  Trash\\u000ARecovery requires nothing.\n%size  →  Trash\n"
                    "Recovery requires the file to remain in Trash.",
                    7},
        MessageCase{"RightToLeftOverrideShown",
                    {{"invoice_\u202Efdp.sh", 1, 9}},
                    Filing::file,
                    "/home/u/Down\u202Eloads",
                    "invoice_\\u202Efdp.sh\n%size  →  Down\\u202Eloads/Filed/<file type>\n"
                    "Restore these files from Activity.",
                    9}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses real files in a private home, a prompter that records each prompt and answers only when
// told to, and a confirmation that reacts to filings requested on the workspace.
class FilingConfirmationTest : public ::testing::Test {
protected:
    // Each file holds its own name as content. The assertion confirms that the scan listed every
    // file before a test selects any of them.
    void startWith(std::initializer_list<const char*> names) {
        for (const char* name : names) test::writeFile(home.downloads() / name, name);
        home.start(w);
        ASSERT_EQ(w.rows().size(), names.size());
    }
    FileUrl url(const char* name) { return FileUrl::fromPath(home.downloads() / name); }

    test::PrivateHome home;
    Workspace w;
    test::AnsweringPrompter prompter;
    QWidget window;
    FilingConfirmation confirmation{w, prompter, &window};
};

TEST_F(FilingConfirmationTest, CountsAndNamesOnlySelectedFilesThatAreRows) {
    startWith({"kept.txt"});
    // vanished.txt is selected, but no file of that name exists and it is not a row.
    test::selectUrls(w, {url("kept.txt"), FileUrl::fromPath(home.downloads() / "vanished.txt")});
    w.setFiling(Filing::trash);
    ASSERT_EQ(prompter.asked.size(), 1u);
    const Prompt& prompt = prompter.asked.front().prompt;
    EXPECT_EQ(prompt.title, "Move to Trash");
    // The vanished file counts for nothing: the count reads 1, and Escape maps to button 1, which
    // is Cancel.
    EXPECT_EQ(prompt.buttons, (QStringList{"Move to Trash · 1 selected", "Cancel"}));
    EXPECT_EQ(prompt.escapeButton, 1);
    EXPECT_TRUE(prompt.text.startsWith(QStringLiteral("kept.txt\n"))) << prompt.text.toStdString();
}

TEST_F(FilingConfirmationTest, SampleWorkspaceArchivesIntoItsOwnFolder) {
    // Started without a home folder, the workspace uses its sample. The wait needs rows before a
    // file can be selected.
    w.start();
    ASSERT_TRUE(test::waitUntil([&] { return !w.scanning() && !w.rows().empty(); }));
    ASSERT_TRUE(w.sample());
    test::selectUrls(w, {w.rows().front().url});
    w.setFiling(Filing::archive);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(
        prompter.asked.front().prompt.text.contains(QStringLiteral("  →  Sample inbox/Tarnwick Archive\n")))
        << prompter.asked.front().prompt.text.toStdString();
    EXPECT_EQ(prompter.asked.front().prompt.buttons.front(), "Archive · 1 selected");
}

TEST_F(FilingConfirmationTest, CancelClearsTheFilingAndMovesNothing) {
    startWith({"a.txt", "b.txt"});
    test::selectUrls(w, {url("a.txt"), url("b.txt")});
    w.setFiling(Filing::trash);
    ASSERT_EQ(prompter.asked.size(), 1u);
    // Cancel clears the request, and nothing starts to act, so both files stay where they were.
    prompter.press("Cancel");
    EXPECT_FALSE(w.filing().has_value());
    EXPECT_FALSE(w.acting());
    EXPECT_TRUE(test::exists(home.downloads() / "a.txt") && test::exists(home.downloads() / "b.txt"));
    // A second request while one is open does not stack a second dialog.
    w.setFiling(Filing::file);
    w.setFiling(Filing::archive);
    // The answered trash prompt no longer appears in asked. The one prompt left is the file
    // request's, because the archive request came while it was open and added nothing.
    EXPECT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked.front().prompt.title, "File by type");
}

TEST_F(FilingConfirmationTest, ConfirmingMovesTheSelection) {
    startWith({"a.txt", "b.txt"});
    test::selectUrls(w, {url("a.txt")});
    w.setFiling(Filing::archive);
    // Answer 0 is the first button, the confirm button. The filing is cleared at once, and the
    // move and rescan then finish in the background.
    prompter.answer(0);
    EXPECT_FALSE(w.filing().has_value());
    // Waits until the move is done, the rescan has settled, and one row remains.
    ASSERT_TRUE(test::waitUntil([&] { return !w.acting() && !w.scanning() && w.rows().size() == 1; }));
    EXPECT_FALSE(test::exists(home.downloads() / "a.txt"));
    EXPECT_TRUE(test::exists(home.downloads() / "Tarnwick Archive/a.txt"));
}

// The real dialog: nothing moves while it is open; Escape and Cancel leave the file, the confirm button
// moves it.
TEST(FilingConfirmationDialog, OnlyTheConfirmButtonMoves) {
    // Builds an answer that clicks every button of the box whose text matches the title exactly.
    const auto clickButton = [](const QString& title) {
        return [title](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons())
                if (button->text() == title) QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    const struct {
        const char* how;
        std::function<void(QMessageBox&)> answer;
        bool moves;
    } cases[] = {
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"Cancel", clickButton(QStringLiteral("Cancel")), false},
        {"confirm", clickButton(QStringLiteral("Move to Trash · 1 selected")), true},
    };
    // Each way of answering runs against its own home, workspace, window and dialog, so one case's
    // move cannot affect the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        test::PrivateHome home;
        const std::string file = home.downloads() / "a.txt";
        test::writeFile(file, "a");
        Workspace w;
        home.start(w);
        MessageBoxPrompter prompter;
        QWidget window;
        // The window is shown so that the message box parented to it can become visible and be
        // found among its children.
        window.show();
        FilingConfirmation confirmation{w, prompter, &window};
        test::selectUrls(w, {FileUrl::fromPath(file)});
        w.setFiling(Filing::trash);
        QMessageBox* box = nullptr;
        // The test goes on only once the box is both found and visible, because the checks before
        // answering need it on screen.
        ASSERT_TRUE(test::waitUntil([&] {
            box = window.findChild<QMessageBox*>();
            return box && box->isVisible();
        }));
        // section(u'\n', 2) keeps the third line onward, which is the line about the way back from
        // the Trash.
        EXPECT_EQ(box->text().section(u'\n', 2), "Recovery requires the file to remain in Trash.");
        EXPECT_FALSE(w.acting());
        EXPECT_TRUE(test::exists(file));

        c.answer(*box);
        ASSERT_TRUE(test::waitUntil([&] { return !w.filing().has_value(); }));
        ASSERT_TRUE(test::waitIdle(w));
        EXPECT_EQ(test::exists(file), !c.moves);
        // A move to the Trash shows up under the private home's freedesktop Trash folder.
        EXPECT_EQ(test::exists(home / ".local/share/Trash/files/a.txt"), c.moves);
        // Only a confirmed move adds an entry to the workspace's history.
        EXPECT_EQ(w.history().size(), c.moves ? 1u : 0u);
    }
}

}  // namespace
}  // namespace tarnwick
