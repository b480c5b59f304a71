// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/rule_plan.h"

#include "workspace/extra_copies.h"

#include <algorithm>

namespace tarnwick {

bool RulePlan::empty() const {
    return std::all_of(takes.begin(), takes.end(), [](const RuleTakes& t) { return t.rows.empty(); });
}

RulePlan planRules(const EntryList& rows, const DuplicateSets& groups, const RuleList& rules, const QDateTime& now,
                   const RuleEligibility& eligible, const std::vector<char>& lastCopies) {
    RulePlan plan;
    plan.takes.resize(rules.size());
    if (rules.empty() || rows.empty()) return plan;

    std::vector<RuleTest> tests;
    tests.reserve(rules.size());
    for (const Rule& rule : rules) tests.emplace_back(rule, now);
    // The extra copies as Select Extra Copies picks them over every member of every group.
    std::vector<char> extra(rows.size(), 0);
    if (std::any_of(rules.begin(), rules.end(), [](const Rule& r) { return r.extraCopy; })) {
        for (int row : extraCopies(rows, groups).selection) extra[static_cast<std::size_t>(row)] = 1;
    }

    std::vector<int> ruleOf(rows.size(), -1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t r = 0; r < tests.size(); ++r) {
            if (!tests[r].holds(rows[i], extra[i] != 0)) continue;
            // The first rule that holds decides the file, also when it may not take it now.
            if (!eligible || eligible(static_cast<int>(i), static_cast<int>(r))) ruleOf[i] = static_cast<int>(r);
            break;
        }
    }

    // Keep one: a group whose every member would leave, some to the archive or the Trash, keeps one of
    // those in the inbox, chosen as Select Extra Copies chooses its keeper.
    const auto removes = [&](int row) {
        const int rule = ruleOf[static_cast<std::size_t>(row)];
        return rule >= 0 && rules[static_cast<std::size_t>(rule)].action != RuleAction::fileByType &&
               rules[static_cast<std::size_t>(rule)].action != RuleAction::fileInto;
    };
    for (std::size_t i = 0; i < lastCopies.size() && i < rows.size(); ++i) {
        if (lastCopies[i] && removes(static_cast<int>(i))) {
            ruleOf[i] = -1;
            plan.keptBack.push_back(static_cast<int>(i));
        }
    }
    for (const RowList& group : groups) {
        const bool allTaken = std::all_of(group.begin(), group.end(),
                                          [&](int row) { return ruleOf[static_cast<std::size_t>(row)] >= 0; });
        if (!allTaken) continue;
        std::vector<const Entry*> leaving;
        RowList leavingRows;
        for (int row : group) {
            if (!removes(row)) continue;
            leaving.push_back(&rows[static_cast<std::size_t>(row)]);
            leavingRows.push_back(row);
        }
        if (leaving.empty()) continue;
        const int kept = leavingRows[keeperIndex(leaving)];
        ruleOf[static_cast<std::size_t>(kept)] = -1;
        plan.keptBack.push_back(kept);
    }
    std::sort(plan.keptBack.begin(), plan.keptBack.end());

    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (ruleOf[i] < 0) continue;
        RuleTakes& takes = plan.takes[static_cast<std::size_t>(ruleOf[i])];
        takes.rows.push_back(static_cast<int>(i));
        takes.bytes += rows[i].stamp.bytes;
    }
    return plan;
}

}  // namespace tarnwick
