// SPDX-License-Identifier: GPL-3.0-or-later
// Tidy rules on their own: which files a rule's conditions hold for, its plain words, its stored form,
// and what a list of rules would move, where the first rule that holds decides and the last copy of a
// content stays in the inbox.
#include "records/tarnwick_error.h"
#include "workspace/rule_plan.h"
#include "workspace/tidy_rule.h"
#include "workspace/row_table.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// A fixed instant that every helper and case measures ages from, so results do not depend on the
// day the tests run. For example, daysOld 40 puts the arrival 40 days before this moment.
const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);

// Builds an entry under a Downloads path. An empty origin leaves origins empty, which the "no
// recorded source" case relies on. A missing digest means the entry has no known content.
Entry file(const std::string& name, Kind kind, int daysOld, qint64 bytes = 1000, std::string origin = {},
           std::optional<std::string> digest = std::nullopt) {
    Entry e;
    e.url = FileUrl::fromPath("/home/me/Downloads/" + name);
    e.kind = kind;
    e.arrived = Instant::fromUnix(now.addDays(-daysOld).toSecsSinceEpoch());
    e.stamp.bytes = bytes;
    // The inode comes from a hash of the name, so the same name gives the same stamp each time an
    // entry is built within a run.
    e.stamp.inode = std::hash<std::string>{}(name);
    if (!origin.empty()) e.origins = {origin};
    e.digest = std::move(digest);
    return e;
}

// Sets only kind, age and action; every other condition keeps its default, which the cases expect
// to hold for any file.
Rule installersOlderThanAMonthToTrash() {
    Rule rule;
    rule.kind = Kind::installers;
    rule.olderThan = AgeFilter::month;
    rule.action = RuleAction::trash;
    return rule;
}

Rule bankPdfsToFiledBank() {
    Rule rule;
    rule.kind = Kind::documents;
    rule.host = QStringLiteral("bank.example");
    rule.nameText = QStringLiteral("*.PDF");
    rule.nameTest = NameTest::pattern;
    rule.action = RuleAction::fileInto;
    rule.folder = QStringLiteral("Filed/Bank");
    return rule;
}

// The extra-copy flag is passed to holds() apart from the entry, so duplicate status comes from
// the caller and not from the entry's digest.
TEST(TidyRule, EachConditionHoldsOnlyForTheFilesItNames) {
    struct Case {
        const char* what;
        Rule rule;
        Entry entry;
        bool extraCopy;
        bool holds;
    };
    Rule bigFiles;
    bigFiles.largerThan = 100'000'000;
    Rule copies;
    copies.extraCopy = true;
    // With nameText set and nameTest left at its default, the cases show a match on contained text
    // that ignores case: "InVoice" holds for "my invoice 3.pdf".
    Rule invoice;
    invoice.nameText = QStringLiteral("InVoice");
    // The boundaries are: 40 against 20 days on either side of a month; 100,000,001 bytes holds
    // but exactly 100,000,000 does not, so the size test is strictly greater; "notbank.example"
    // fails, so host matching is by domain label and not by string suffix.
    const std::vector<Case> cases{
        {"an old installer", installersOlderThanAMonthToTrash(), file("a.dmg", Kind::installers, 40), false, true},
        {"a new installer", installersOlderThanAMonthToTrash(), file("a.dmg", Kind::installers, 20), false, false},
        {"an old document", installersOlderThanAMonthToTrash(), file("a.pdf", Kind::documents, 40), false, false},
        {"the bank's own host", bankPdfsToFiledBank(),
         file("s.pdf", Kind::documents, 1, 10, "https://bank.example/s.pdf"), false, true},
        {"a subdomain, upper case", bankPdfsToFiledBank(),
         file("s.pdf", Kind::documents, 1, 10, "https://WWW.Bank.Example/s.pdf"), false, true},
        {"a host that only ends alike", bankPdfsToFiledBank(),
         file("s.pdf", Kind::documents, 1, 10, "https://notbank.example/s.pdf"), false, false},
        {"no recorded source", bankPdfsToFiledBank(), file("s.pdf", Kind::documents, 1), false, false},
        {"a name the pattern does not match", bankPdfsToFiledBank(),
         file("s.pdf.txt", Kind::documents, 1, 10, "https://bank.example/s"), false, false},
        {"a name that contains the text", invoice, file("my invoice 3.pdf", Kind::documents, 1), false, true},
        {"a name without it", invoice, file("receipt.pdf", Kind::documents, 1), false, false},
        {"larger than the size", bigFiles, file("v.mp4", Kind::media, 1, 100'000'001), false, true},
        {"exactly the size", bigFiles, file("v.mp4", Kind::media, 1, 100'000'000), false, false},
        {"an extra copy", copies, file("a (1).zip", Kind::archives, 1), true, true},
        {"a kept copy", copies, file("a.zip", Kind::archives, 1), false, false},
    };
    for (const Case& c : cases) {
        const RuleTest test(c.rule, now);
        EXPECT_EQ(test.holds(c.entry, c.extraCopy), c.holds) << c.what;
    }
}

// A rule with no kind is worded "Files", 5'000'000 bytes reads as "5 MB", and ruleTitle returns
// the rule's own name when one is set.
TEST(TidyRule, SaysWhatItDoesInPlainWords) {
    EXPECT_EQ(ruleSummary(installersOlderThanAMonthToTrash()), "Installers older than a month → Trash");
    EXPECT_EQ(ruleSummary(bankPdfsToFiledBank()), "Documents from bank.example named like “*.PDF” → Filed/Bank");
    Rule named = bankPdfsToFiledBank();
    named.name = QStringLiteral("Bank statements");
    EXPECT_EQ(ruleTitle(named), "Bank statements");
    Rule copies;
    copies.extraCopy = true;
    copies.largerThan = 5'000'000;
    copies.action = RuleAction::archive;
    EXPECT_EQ(ruleSummary(copies), "Files larger than 5 MB that are extra copies → Archive");
}

TEST(TidyRule, AFolderMustStayInsideTheConnectedFolder) {
    // Each bad folder is empty, absolute, climbs out with "..", or holds a "." component.
    // ruleProblem must report every one of them.
    for (const char* bad : {"", "/", "/etc", "../x", "Filed/../../x", "a/./b", "."}) {
        Rule rule = bankPdfsToFiledBank();
        rule.folder = QString::fromUtf8(bad);
        EXPECT_TRUE(ruleProblem(rule)) << bad;
    }
    // Repeated and trailing slashes are dropped rather than kept as empty components.
    EXPECT_EQ(subfolderComponents("Filed//Bank/"), (std::vector<std::string>{"Filed", "Bank"}));
    // The explicit length of 3 keeps the embedded NUL byte, and a path containing it gives no
    // components at all.
    EXPECT_FALSE(subfolderComponents(std::string("a\0b", 3)));
    EXPECT_EQ(typedHost(QStringLiteral(" https://www.Bank.example/login ")), "www.bank.example");
    EXPECT_EQ(typedHost(QStringLiteral("*.bank.example")), "bank.example");
}

TEST(TidyRule, TheStoredFormKeepsEveryFieldAndRefusesWhatItCannotKeep) {
    Rule full = bankPdfsToFiledBank();
    // The quotes in the name check that the stored form escapes text. The default Rule{} in the
    // list checks that default values round-trip too.
    full.name = QStringLiteral("Bank \"statements\"");
    full.olderThan = AgeFilter::threeMonths;
    full.largerThan = 1234;
    full.extraCopy = true;
    full.automatic = true;
    const RuleList rules{installersOlderThanAMonthToTrash(), full, Rule{}};
    EXPECT_EQ(decodeRules(encodeRules(rules)), rules);
    EXPECT_EQ(decodeRules(encodeRules({})), RuleList{});
    // In order, the cases are: empty text, a bare array, "rules" that is not an array, an unknown
    // action, an unknown kind, a folder that climbs out, and a size that is not a number. Each
    // must throw DecodeError rather than yield a partial list.
    for (const char* bad : {"", "[]", "{\"rules\":{}}", "{\"rules\":[{\"action\":\"shred\"}]}",
                            "{\"rules\":[{\"action\":\"trash\",\"kind\":\"Spreadsheets\"}]}",
                            "{\"rules\":[{\"action\":\"file into\",\"folder\":\"../../etc\"}]}",
                            "{\"rules\":[{\"action\":\"trash\",\"largerThan\":\"big\"}]}"})
        EXPECT_THROW(decodeRules(bad), DecodeError) << bad;
}

TEST(RulePlan, TheFirstRuleThatHoldsDecidesAndTheLastCopyStays) {
    const EntryList rows{
        file("setup.pkg", Kind::installers, 40),
        file("tool.dmg", Kind::installers, 40, 500, {}, "same"),
        file("tool (1).dmg", Kind::installers, 40, 500, {}, "same"),
        file("statement.pdf", Kind::documents, 40, 10, "https://www.bank.example/s.pdf"),
        file("fresh.dmg", Kind::installers, 2),
    };
    // Rows 1 and 2 share the digest "same" and form the only duplicate group.
    const DuplicateSets groups{{1, 2}};
    Rule everythingOld;
    everythingOld.olderThan = AgeFilter::week;
    everythingOld.action = RuleAction::archive;
    const RuleList rules{installersOlderThanAMonthToTrash(), bankPdfsToFiledBank(), everythingOld};
    // The plan holds one take per rule, in rule order.
    const RulePlan plan = planRules(rows, groups, rules, now);
    ASSERT_EQ(plan.takes.size(), 3u);
    // Both identical installers would go: the one without a copy's suffix stays.
    EXPECT_EQ(plan.takes[0].rows, (RowList{0, 2}));
    EXPECT_EQ(plan.takes[0].bytes, 1500);
    EXPECT_EQ(plan.keptBack, (RowList{1}));
    // The statement is the bank rule's, not the later catch-all's.
    EXPECT_EQ(plan.takes[1].rows, (RowList{3}));
    // The catch-all takes nothing. Rows 0, 2 and 3 went to earlier rules, row 1 was kept back, and
    // fresh.dmg at 2 days is under a week. So a kept-back row is not offered to later rules.
    EXPECT_TRUE(plan.takes[2].rows.empty());

    // Filing keeps the content in the folder: both copies may be filed.
    Rule fileInstallers = installersOlderThanAMonthToTrash();
    // Filing keeps the content inside the connected folder, so the keep-one guard does not hold
    // back a copy.
    fileInstallers.action = RuleAction::fileByType;
    const RulePlan filed = planRules(rows, groups, {fileInstallers}, now);
    EXPECT_EQ(filed.takes[0].rows, (RowList{0, 1, 2}));
    EXPECT_TRUE(filed.keptBack.empty());

    // A file that stayed as the last copy of its content when rules moved its copies stays again.
    const RulePlan thinned = planRules(rows, groups, rules, now, {}, {1, 0, 0, 1, 0});
    EXPECT_EQ(thinned.takes[0].rows, (RowList{2}));
    EXPECT_EQ(thinned.keptBack, (RowList{0, 1}));
    EXPECT_EQ(thinned.takes[1].rows, (RowList{3})) << "filing keeps the content in the folder";

    // A rule that may not take a file now still decides it: no later rule takes it instead.
    const RulePlan waiting = planRules(rows, groups, rules, now, [](int row, int rule) { return row != 3; });
    EXPECT_TRUE(waiting.takes[1].rows.empty());
    EXPECT_TRUE(waiting.takes[2].rows.empty());
}

}  // namespace
}  // namespace tarnwick
