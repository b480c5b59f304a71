// SPDX-License-Identifier: GPL-3.0-or-later
// Tidy rules: what should happen to a kind of download, said once. A rule's conditions must all hold
// for a file; its action is one of the moves a user can make by hand, or filing into a folder of the
// user's naming under the connected folder.
#pragma once

#include "records/entry.h"
#include "records/move_record.h"
#include "workspace/age_filter.h"

#include <QDateTime>
#include <QMetaType>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

enum class RuleAction { fileByType, fileInto, archive, trash };

inline constexpr std::array<RuleAction, 4> allRuleActions{RuleAction::fileByType, RuleAction::fileInto,
                                                          RuleAction::archive, RuleAction::trash};

// How a rule's name condition compares: the name contains the text, or the whole name matches a
// pattern where * stands for any run of characters and ? for one. Letter case never matters.
enum class NameTest { contains, pattern };

struct Rule {
    QString name;  // the user's own name for it; empty: the rule is called by what it does
    // The conditions; an unset one holds for every file.
    std::optional<Kind> kind;
    QString host;  // the source's host or a domain above it ("bank.example" holds for "www.bank.example")
    QString nameText;
    NameTest nameTest = NameTest::contains;
    AgeFilter olderThan = AgeFilter::any;  // counted as the age filter counts
    std::optional<qint64> largerThan;      // bytes
    bool extraCopy = false;                // an extra copy of a duplicate group, as Select Extra Copies picks
    // The action.
    RuleAction action = RuleAction::fileByType;
    QString folder;  // for fileInto: the folder's path under the connected folder ("Filed/Bank")
    // Acts without asking on files that arrive or age into it while the application runs.
    bool automatic = false;

    bool operator==(const Rule&) const = default;
};

using RuleList = std::vector<Rule>;

// What the rule does in plain words: "Installers older than a month → Trash".
QString ruleSummary(const Rule& rule);
// What the window and the journal call the rule: its own name, else its summary.
QString ruleTitle(const Rule& rule);
// Why the rule cannot be kept as it is (a folder that would lead out of the connected folder, a
// pattern that cannot be read); nothing when it can.
std::optional<QString> ruleProblem(const Rule& rule);
// "bank.example" from what the user typed: a host, an address, with or without "*." before it.
QString typedHost(const QString& typed);
// The move the rule orders for one file: its filing, its folder, its title for the journal.
MoveOrder ruleOrder(const Rule& rule);
Filing ruleFiling(RuleAction action);

// The stored form of a folder's rules, in their order; decoding throws DecodeError for a text that is
// not one.
std::string encodeRules(const RuleList& rules);
RuleList decodeRules(std::string_view text);

// One rule's conditions made ready for many files at one moment.
class RuleTest {
public:
    RuleTest(const Rule& rule, const QDateTime& now);
    // Whether every condition holds for the file; `extraCopy` says whether it is one.
    bool holds(const Entry& entry, bool extraCopy) const;

private:
    const Rule* rule_;
    std::optional<Instant> arrivedBefore_;
    std::string host_;  // lower case, UTF-8
    QRegularExpression pattern_;
};

}  // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::RuleList)
