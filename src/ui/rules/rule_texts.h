// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says about tidy rules: counts, the confirmation of applying them, the notice after
// they moved files, and the mark a rule's move carries in Activity.
#pragma once

#include "ui/prompter.h"
#include "workspace/workspace.h"

#include <QString>

namespace tarnwick {

// "3 files · 1.2 MB", or "Nothing to move now".
QString ruleTakesText(const RuleTakes& takes);
// The hero's line in the Rules section: "2 rules · 5 files would move now".
QString rulesSubtitleText(const Workspace& w);
// "2 files moved by the rule “Installers older than a month → Trash”".
QString ruleNoticeText(const ActionReport& report);
// What the file list says in the Rules section when the chosen rule takes no file now.
QString ruleEmptyTitle();
QString ruleEmptyCaption();
// "by the rule “…”", for the Activity row of a move a rule made.
QString ruleMarkText(const QString& title);
// The confirmation of Apply Rules: per rule, what it moves and where; then what stays.
Prompt rulesPrompt(const RuleChoice& choice, const RuleList& rules);

}  // namespace tarnwick
