// SPDX-License-Identifier: GPL-3.0-or-later
// What a folder's tidy rules would move now: the first rule whose conditions hold decides a file, and
// no rule takes every copy of a content out of the inbox to the archive or the Trash.
#pragma once

#include "records/entry.h"
#include "workspace/row_table.h"
#include "workspace/tidy_rule.h"

#include <QDateTime>
#include <QMetaType>

#include <functional>
#include <vector>

namespace tarnwick {

struct RuleTakes {
    RowList rows;  // ascending
    qint64 bytes = 0;
    bool operator==(const RuleTakes&) const = default;
};

struct RulePlan {
    std::vector<RuleTakes> takes;  // per rule, in the rules' order: the rows it would move
    // Rows a rule would archive or trash that stay in the inbox as the last copy of their content.
    RowList keptBack;
    bool operator==(const RulePlan&) const = default;

    bool empty() const;
};

// Whether a rule may take a row it decides (`rule` is its place among the rules); every row when none.
using RuleEligibility = std::function<bool(int row, int rule)>;

// `lastCopies` (per row, or empty) marks files that stayed as the last copy of their content when rules
// moved its other copies: no rule archives or trashes them later either.
RulePlan planRules(const EntryList& rows, const DuplicateSets& groups, const RuleList& rules, const QDateTime& now,
                   const RuleEligibility& eligible = {}, const std::vector<char>& lastCopies = {});

}  // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::RulePlan)
