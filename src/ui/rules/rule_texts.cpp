// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/rules/rule_texts.h"

#include "ui/display_text.h"
#include "workspace/display_name.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

namespace tarnwick {

namespace {


// Exactly one gets the singular. Every other count, zero included, uses the plural with the
// locale's digit grouping.
QString filesText(std::size_t files) {
    return files == 1 ? QCoreApplication::translate("Rules", "1 file") : QCoreApplication::translate("Rules", "%1 files").arg(QLocale().toString(qint64(files)));
}

// At most three names, then how many more: a confirmation stays readable for a thousand files.
QString namesText(const EntryList& entries) {
    QStringList names;
    // Takes the first three entries at most, in list order.
    for (std::size_t i = 0; i < entries.size() && i < 3; ++i) names << displayName(entries[i].url);
    QString text = names.join(QStringLiteral(", "));
    // Example: five entries give "a, b, c and 2 more". Three or fewer get no suffix.
    if (entries.size() > 3) text += QCoreApplication::translate("Rules", " and %1 more").arg(QLocale().toString(qint64(entries.size() - 3)));
    return text;
}

}  // namespace

// A take with no rows is "Nothing to move now"; otherwise the file count and total size, joined by
// a dot.
QString ruleTakesText(const RuleTakes& takes) {
    if (takes.rows.empty()) return QCoreApplication::translate("Rules", "Nothing to move now");
    return filesText(takes.rows.size()) + QStringLiteral(" · ") + fileSizeText(takes.bytes);
}

QString rulesSubtitleText(const Workspace& w) {
    if (w.rules().empty()) return QCoreApplication::translate("Rules", "Say once what should happen to a kind of download");
    std::size_t files = 0;
    // Adds the row counts of every rule's take in the workspace's rule plan.
    for (const RuleTakes& takes : w.rulePlan().takes) files += takes.rows.size();
    const std::size_t count = w.rules().size();
    const QString rulesText = count == 1 ? QCoreApplication::translate("Rules", "1 rule") : QCoreApplication::translate("Rules", "%1 rules").arg(count);
    return rulesText + QStringLiteral("  ·  ") + QCoreApplication::translate("Rules", "%1 would move now").arg(filesText(files));
}

QString ruleEmptyTitle() {
    return QCoreApplication::translate("Rules", "Nothing for this rule now");
}

QString ruleEmptyCaption() {
    return QCoreApplication::translate(
        "Rules", "The files the chosen rule would move appear here. An earlier rule decides a file first.");
}

QString ruleMarkText(const QString& title) {
    return QCoreApplication::translate("Rules", "by the rule “%1”").arg(title);
}

// With one named rule, the notice names it through ruleMarkText. Otherwise it gives the number of
// rules that moved files.
QString ruleNoticeText(const ActionReport& report) {
    const QString files = filesText(static_cast<std::size_t>(report.files));
    if (report.rule) return QCoreApplication::translate("Rules", "%1 moved %2").arg(files, ruleMarkText(*report.rule));
    return QCoreApplication::translate("Rules", "%1 moved by %2 rules").arg(files).arg(report.rules);
}

Prompt rulesPrompt(const RuleChoice& choice, const RuleList& rules) {
    QStringList lines;
    for (std::size_t i = 0; i < choice.perRule.size(); ++i) {
        const FilingChoice& one = choice.perRule[i];
        qint64 ruleBytes = 0;
        for (const Entry& e : one.chosen) ruleBytes += e.stamp.bytes;
        // choice.rules[i] is the index, in rules, of the rule whose result is perRule[i].
        const Rule& rule = rules[static_cast<std::size_t>(choice.rules[i])];
        lines << QCoreApplication::translate("Rules", "%1: %2, %3").arg(ruleTitle(rule), filesText(one.chosen.size()), fileSizeText(ruleBytes));
        lines << QStringLiteral("    ") + namesText(one.chosen);
        // Lists at most the first three renames of each rule.
        for (std::size_t r = 0; r < one.renamed.size() && r < 3; ++r)
            lines << QStringLiteral("    ") +
                         QCoreApplication::translate("Rules", "%1 will take the name %2").arg(displayName(one.renamed[r].first), one.renamed[r].second);
    }
    // Adds the files held back as the last copy of their content, when there are any.
    if (!choice.keptBack.empty())
        lines << QCoreApplication::translate("Rules", "Kept in the inbox as the last copy of its content: %1").arg(namesText(choice.keptBack));
    lines << QCoreApplication::translate("Rules", "Restore these files from Activity.");
    Prompt prompt;
    prompt.title = QCoreApplication::translate("Rules", "Apply Rules");
    prompt.text = lines.join(u'\n');
    prompt.buttons = {QCoreApplication::translate("Rules", "Apply Rules · %1").arg(filesText(choice.files())), QCoreApplication::translate("Rules", "Cancel")};
    // Button 0 is Apply and button 1 is Cancel; RulesPanel::applyRules acts only on 0.
    prompt.defaultButton = 0;
    prompt.escapeButton = 1;
    return prompt;
}

}  // namespace tarnwick
