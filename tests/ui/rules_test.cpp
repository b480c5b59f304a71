// SPDX-License-Identifier: GPL-3.0-or-later
// Tidy rules through the window, on a real folder with the real monitor: made in the form with a live
// preview in the file list, applied after the usual confirmation, undone, and left to apply by
// themselves while new files arrive; a file that changes between judging and moving stays, and so
// does the last copy of a content.
#include "ui/files/file_area.h"
#include "ui/files/file_list_model.h"
#include "ui/rules/rule_form.h"
#include "ui/rules/rules_panel.h"
#include "ui/widgets/action_notice.h"
#include "ui/window/main_view.h"
#include "ui_fixture.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

namespace tarnwick {
namespace {

class RulesTest : public test::WindowTest {
protected:
    RulesPanel* panel() { return window->findChild<RulesPanel*>(); }
    RuleForm* form() { return panel()->form(); }
    FileArea* area() { return window->findChild<FileArea*>(); }

    // The names the file list shows, in its order.
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (int row : w.visibleRows()) names.push_back(w.rows()[static_cast<std::size_t>(row)].url.fileName());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Lets the clock run `offset` ahead of the real one: ages and waiting minutes pass at once.
    void clockAhead(std::chrono::seconds offset) {
        w.setClock([offset] { return QDateTime::currentDateTime().addSecs(offset.count()); });
    }

    // Makes the two worked rules of the README through the form, as a user would.
    void makeInstallerRule(bool automatic = false) {
        panel()->addButton()->click();
        ASSERT_TRUE(form()->isVisible());
        form()->kindField()->setCurrentText(QStringLiteral("Installers"));
        form()->ageField()->setCurrentText(QStringLiteral("Older than a month"));
        form()->actionField()->setCurrentText(QStringLiteral("Move to Trash"));
        form()->automaticField()->setChecked(automatic);
        form()->saveButton()->click();
    }
    void makeBankRule(bool automatic = false) {
        panel()->addButton()->click();
        form()->kindField()->setCurrentText(QStringLiteral("Documents"));
        form()->hostField()->setText(QStringLiteral("bank.example"));
        form()->nameTestField()->setCurrentText(QStringLiteral("matches the pattern"));
        form()->nameTextField()->setText(QStringLiteral("*.pdf"));
        form()->actionField()->setCurrentText(QStringLiteral("File into a folder"));
        form()->folderField()->setText(QStringLiteral("Filed/Bank"));
        form()->automaticField()->setChecked(automatic);
        form()->saveButton()->click();
    }

    void writeFromBank(const std::string& name, std::string_view content) {
        test::writeFile(inbox / name, content);
        test::setXattr(inbox / name, "user.xdg.origin.url", "https://www.bank.example/" + name);
    }

    bool inTrash(const std::string& name) {
        return test::exists(home.path() + "/.local/share/Trash/files/" + name);
    }
};

TEST_F(RulesTest, MadeInTheFormPreviewedAppliedAfterTheConfirmationAndUndone) {
    test::writeFile(inbox / "setup.pkg", "installer");
    test::writeFile(inbox / "tool.dmg", "same image");
    test::writeFile(inbox / "tool (1).dmg", "same image");
    writeFromBank("statement.pdf", "statement");
    test::writeFile(inbox / "other.pdf", "other");
    test::writeFile(inbox / "notes.txt", "notes");
    connectInbox();
    // A clock forty days on: every file is older than a month.
    clockAhead(std::chrono::hours(24 * 40));

    w.setSection(Section::rules);
    ASSERT_TRUE(panel()->isVisible());
    EXPECT_FALSE(panel()->applyButton()->isEnabled());

    // While the form is open the file list shows what the rule would take, change by change.
    panel()->addButton()->click();
    form()->kindField()->setCurrentText(QStringLiteral("Installers"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"setup.pkg", "tool (1).dmg", "tool.dmg"}));
    form()->actionField()->setCurrentText(QStringLiteral("Move to Trash"));
    // Trashing both identical images would lose the content: one stays.
    EXPECT_EQ(listed(), (std::vector<std::string>{"setup.pkg", "tool (1).dmg"}));
    form()->ageField()->setCurrentText(QStringLiteral("Older than a month"));
    EXPECT_TRUE(form()->summary()->text().startsWith("Installers older than a month → Trash\n"))
        << form()->summary()->text().toStdString();
    form()->saveButton()->click();
    makeBankRule();
    EXPECT_EQ(listed(), std::vector<std::string>{"statement.pdf"});

    QTreeWidget* list = panel()->list();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Installers older than a month → Trash");
    EXPECT_TRUE(list->topLevelItem(0)->text(1).startsWith("2 files · "));
    EXPECT_EQ(list->topLevelItem(1)->text(0), "Documents from bank.example named like “*.pdf” → Filed/Bank");
    EXPECT_TRUE(list->topLevelItem(1)->text(1).startsWith("1 file · "));
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(listed(), (std::vector<std::string>{"setup.pkg", "tool (1).dmg"}));

    // The keyboard reaches what the buttons do: Delete removes the chosen rule.
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(1));
    const Rule bank = w.rules()[1];
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(w.rules().size(), 1u);
    w.setRules({w.rules()[0], bank});
    list->setCurrentItem(list->topLevelItem(0));

    // Nothing moves before the confirmation, which lists what each rule would move.
    ASSERT_TRUE(panel()->applyButton()->isEnabled());
    panel()->applyButton()->click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    const Prompt& asked = prompter.asked.front().prompt;
    EXPECT_TRUE(asked.text.contains("Installers older than a month → Trash: 2 files")) << asked.text.toStdString();
    EXPECT_TRUE(asked.text.contains("Filed/Bank: 1 file"));
    EXPECT_TRUE(asked.text.contains("Kept in the inbox as the last copy of its content: tool.dmg"));
    EXPECT_TRUE(test::exists(inbox / "setup.pkg"));
    prompter.press(QStringLiteral("Apply Rules · 3 files"));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(w.problem()) << w.problem()->toStdString();

    EXPECT_TRUE(inTrash("setup.pkg"));
    EXPECT_TRUE(inTrash("tool (1).dmg"));
    EXPECT_TRUE(test::exists(inbox / "tool.dmg"));
    EXPECT_TRUE(test::exists(inbox / "Filed/Bank/statement.pdf"));
    EXPECT_TRUE(test::exists(inbox / "other.pdf"));
    auto* notice = window->findChild<MainView*>()->actionNotice();
    ASSERT_TRUE(w.lastAction());
    EXPECT_EQ(actionNoticeText(*w.lastAction()), "3 files moved by 2 rules");
    EXPECT_TRUE(notice->isVisible());
    // Activity says which rule moved each file.
    ASSERT_EQ(w.history().size(), 3u);
    for (const MoveRecord& record : w.history()) {
        ASSERT_TRUE(record.rule);
        EXPECT_EQ(*record.rule, record.item.url.fileName() == "statement.pdf"
                                    ? "Documents from bank.example named like “*.pdf” → Filed/Bank"
                                    : "Installers older than a month → Trash");
    }

    // The whole action comes back with one Undo, the filing folders it made included.
    w.undoLastAction();
    ASSERT_TRUE(waitIdle());
    for (const char* name : {"setup.pkg", "tool (1).dmg", "statement.pdf"}) EXPECT_TRUE(test::exists(inbox / name)) << name;
    EXPECT_FALSE(test::exists(inbox / "Filed/Bank"));

    // The rules stay with the folder for the next launch.
    Workspace again;
    again.start();
    ASSERT_TRUE(test::waitIdle(again));
    again.connect(FileUrl::fromPath(inbox.path()), false);
    ASSERT_TRUE(test::waitUntil([&] { return again.rules().size() == 2 && !again.scanning(); }));
    EXPECT_EQ(again.rules(), w.rules());
}

TEST_F(RulesTest, AFileThatChangesAfterItWasJudgedStays) {
    test::writeFile(inbox / "setup.pkg", "installer");
    test::writeFile(inbox / "other.pkg", "another installer");
    connectInbox();
    clockAhead(std::chrono::hours(24 * 40));
    w.setSection(Section::rules);
    makeInstallerRule();
    panel()->applyButton()->click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    // A download tool writes to the file while the confirmation is open.
    {
        std::ofstream out(inbox / "setup.pkg", std::ios::app);
        out << " resumed";
    }
    ASSERT_TRUE(test::waitUntil([&] {
        return !w.scanning() && std::any_of(w.rows().begin(), w.rows().end(), [](const Entry& e) {
                   return e.url.fileName() == "setup.pkg" && e.stamp.bytes > 9;
               });
    }));
    prompter.answer(0);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(test::exists(inbox / "setup.pkg"));
    EXPECT_TRUE(inTrash("other.pkg"));
    ASSERT_TRUE(w.problem());
    EXPECT_TRUE(w.problem()->contains("setup.pkg changed. Refresh and review it again."));
}

TEST_F(RulesTest, ARuleNeverTrashesTheLastCopyOfAContent) {
    test::writeFile(inbox / "image.dmg", "same");
    test::writeFile(inbox / "image (1).dmg", "same");
    test::writeFile(inbox / "image (2).dmg", "same");
    connectInbox();
    clockAhead(std::chrono::hours(24 * 40));
    w.setSection(Section::rules);
    makeInstallerRule();
    EXPECT_TRUE(panel()->list()->topLevelItem(0)->text(1).startsWith("2 files"));
    prompter.answerAtOnce = 0;
    panel()->applyButton()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(test::exists(inbox / "image.dmg"));
    EXPECT_FALSE(test::exists(inbox / "image (1).dmg"));
    EXPECT_FALSE(test::exists(inbox / "image (2).dmg"));
    // Nothing is left for the rule: the last copy is never its to take.
    EXPECT_FALSE(panel()->applyButton()->isEnabled());
}

TEST_F(RulesTest, ARuleThatAppliesByItselfTakesOnlyWhatArrivesAndHasWaitedAMinute) {
    writeFromBank("january.pdf", "january");
    connectInbox();
    clockAhead(std::chrono::seconds(0));
    w.setSection(Section::rules);
    makeBankRule(true);
    EXPECT_EQ(panel()->list()->topLevelItem(0)->text(2), "Yes");
    // The file that was there when the rule was made is the user's to apply by hand.
    w.refresh();
    ASSERT_TRUE(waitIdle());
    w.refresh();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(test::exists(inbox / "january.pdf"));

    // A new statement arrives: within its first minute it is left alone.
    writeFromBank("february.pdf", "february");
    ASSERT_TRUE(test::waitUntil([&] { return listed() == std::vector<std::string>{"february.pdf", "january.pdf"}; }));
    ASSERT_TRUE(waitIdle());
    w.tidyByRules();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(test::exists(inbox / "february.pdf"));

    // A minute on, it is filed by itself, with the notice and its Undo.
    clockAhead(std::chrono::seconds(61));
    w.tidyByRules();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(test::exists(inbox / "Filed/Bank/february.pdf"));
    EXPECT_TRUE(test::exists(inbox / "january.pdf"));
    ASSERT_TRUE(w.lastAction());
    EXPECT_EQ(actionNoticeText(*w.lastAction()),
              "1 file moved by the rule “Documents from bank.example named like “*.pdf” → Filed/Bank”");
    ASSERT_EQ(w.history().size(), 1u);
    EXPECT_TRUE(w.history().front().rule);

    // What Undo puts back stays put.
    w.undoLastAction();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(test::exists(inbox / "february.pdf"));
    clockAhead(std::chrono::seconds(600));
    w.tidyByRules();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(test::exists(inbox / "february.pdf"));
}

TEST_F(RulesTest, ARuleThatAppliesByItselfTakesAFileThatAgesIntoIt) {
    test::writeFile(inbox / "young.pkg", "young");
    connectInbox();
    clockAhead(std::chrono::seconds(0));
    w.setSection(Section::rules);
    panel()->addButton()->click();
    form()->kindField()->setCurrentText(QStringLiteral("Installers"));
    form()->ageField()->setCurrentText(QStringLiteral("Older than a week"));
    form()->actionField()->setCurrentText(QStringLiteral("Archive"));
    form()->automaticField()->setChecked(true);
    form()->saveButton()->click();
    w.refresh();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(test::exists(inbox / "young.pkg"));
    // Eight days on the file has aged into the rule since it was made.
    clockAhead(std::chrono::hours(24 * 8));
    w.tidyByRules();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(test::exists(inbox / "Tarnwick Archive/young.pkg"));
    ASSERT_TRUE(w.lastAction());
    EXPECT_EQ(w.lastAction()->rule, "Installers older than a week → Archive");
}

}  // namespace
}  // namespace tarnwick
