// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/rules/rule_texts.h"

#include "ui/display_text.h"
#include "workspace/display_name.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

namespace tarnwick {

namespace {


QString filesText(std::size_t files) {
    const int count = static_cast<int>(files);
    return QCoreApplication::translate("Rules", "%Ln files", nullptr, count);
}

// At most three names, then how many more: a confirmation stays readable for a thousand files.
QString namesText(const EntryList& entries) {
    QStringList names;
    for (std::size_t i = 0; i < entries.size() && i < 3; ++i) names << displayName(entries[i].url);
    QString text = names.join(QStringLiteral(", "));
    if (const int more = static_cast<int>(entries.size()) - 3; more > 0)
        text += QCoreApplication::translate("Rules", " and %Ln more", nullptr, more);
    return text;
}

}  // namespace

QString ruleTakesText(const RuleTakes& takes) {
    if (takes.rows.empty()) return QCoreApplication::translate("Rules", "Nothing to move now");
    return filesText(takes.rows.size()) + QStringLiteral(" · ") + fileSizeText(takes.bytes);
}

QString rulesSubtitleText(const Workspace& w) {
    if (w.rules().empty()) return QCoreApplication::translate("Rules", "Say once what should happen to a kind of download");
    std::size_t files = 0;
    for (const RuleTakes& takes : w.rulePlan().takes) files += takes.rows.size();
    const std::size_t count = w.rules().size();
    const int rules = static_cast<int>(count);
    const QString rulesText = QCoreApplication::translate("Rules", "%n rules", nullptr, rules);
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

QString ruleNoticeText(const ActionReport& report) {
    const QString files = filesText(static_cast<std::size_t>(report.files));
    if (report.rule) return QCoreApplication::translate("Rules", "%1 moved %2").arg(files, ruleMarkText(*report.rule));
    const int rules = static_cast<int>(report.rules);
    return QCoreApplication::translate("Rules", "%1 moved by %n rules", nullptr, rules).arg(files);
}

Prompt rulesPrompt(const RuleChoice& choice, const RuleList& rules) {
    QStringList lines;
    for (std::size_t i = 0; i < choice.perRule.size(); ++i) {
        const FilingChoice& one = choice.perRule[i];
        qint64 ruleBytes = 0;
        for (const Entry& e : one.chosen) ruleBytes += e.stamp.bytes;
        const Rule& rule = rules[static_cast<std::size_t>(choice.rules[i])];
        lines << QCoreApplication::translate("Rules", "%1: %2, %3").arg(ruleTitle(rule), filesText(one.chosen.size()), fileSizeText(ruleBytes));
        lines << QStringLiteral("    ") + namesText(one.chosen);
        for (std::size_t r = 0; r < one.renamed.size() && r < 3; ++r)
            lines << QStringLiteral("    ") +
                         QCoreApplication::translate("Rules", "%1 will take the name %2").arg(displayName(one.renamed[r].first), one.renamed[r].second);
    }
    if (!choice.keptBack.empty())
        lines << QCoreApplication::translate("Rules", "Kept in the inbox as the last copy of its content: %1").arg(namesText(choice.keptBack));
    lines << QCoreApplication::translate("Rules", "Restore these files from Activity.");
    Prompt prompt;
    prompt.title = QCoreApplication::translate("Rules", "Apply Rules");
    prompt.text = lines.join(u'\n');
    prompt.buttons = {QCoreApplication::translate("Rules", "Apply Rules · %1").arg(filesText(choice.files())), QCoreApplication::translate("Rules", "Cancel")};
    prompt.defaultButton = 0;
    prompt.escapeButton = 1;
    return prompt;
}

}  // namespace tarnwick
