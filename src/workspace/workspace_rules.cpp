// SPDX-License-Identifier: GPL-3.0-or-later
// Tidy rules: keeping the folder's rules in the library, what each would move now, the preview the
// Rules section lists, applying them after a confirmation, and the rules that apply by themselves.
#include "workspace/workspace.h"

#include "library/library.h"
#include "records/tarnwick_error.h"
#include "workspace/job_threads.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

namespace tarnwick {

namespace {

// A file is left alone for this long after it arrived or last changed: a download still being
// written, or a file the user just saved, is not a rule's to take.
constexpr double settleSeconds = 60;

Instant instantOf(const QDateTime& moment) {
    return Instant{static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0 -
                   static_cast<double>(Instant::referenceOffset)};
}

// The latest of the moments the file arrived, its content changed and its name or place changed.
Instant lastChange(const Entry& entry) {
    return std::max({entry.arrived, Instant::fromUnix(entry.stamp.seconds, entry.stamp.nanos),
                     Instant::fromUnix(entry.stamp.changeSeconds, entry.stamp.changeNanos)});
}

}  // namespace

std::size_t RuleChoice::files() const {
    std::size_t files = 0;
    for (const FilingChoice& choice : perRule) files += choice.chosen.size();
    return files;
}

void Workspace::setRules(RuleList rules) {
    for (Rule& rule : rules) {
        if (const auto problem = ruleProblem(rule)) {
            setProblem(*problem);
            return;
        }
        rule.host = typedHost(rule.host);
    }
    rules_ = std::move(rules);
    armRules();
    draftRules_.reset();
    draftIndex_ = -1;
    if (previewIndex_ >= static_cast<int>(rules_.size())) previewIndex_ = static_cast<int>(rules_.size()) - 1;
    if (previewIndex_ < 0 && !rules_.empty()) previewIndex_ = 0;
    emit rulesChanged();
    planRulesNow();
    if (folder_ && library_) rulesStoreJob(library_, *folder_, rules_);
}

void Workspace::previewRule(int index) {
    draftRules_.reset();
    draftIndex_ = -1;
    previewIndex_ = index >= 0 && index < static_cast<int>(rules_.size()) ? index : -1;
    planRulesNow();
}

void Workspace::previewDraft(const Rule& draft, int position, bool replaces) {
    RuleList rules = rules_;
    position = std::clamp(position, 0, static_cast<int>(rules.size()));
    if (replaces && position < static_cast<int>(rules.size()))
        rules[static_cast<std::size_t>(position)] = draft;
    else
        rules.insert(rules.begin() + position, draft);
    draftRules_ = std::move(rules);
    draftIndex_ = position;
    planRulesNow();
}

std::vector<char> Workspace::lastCopyRows() const {
    std::vector<char> marked;
    if (lastCopies_.empty()) return marked;
    marked.assign(rows().size(), 0);
    for (const auto& [path, stamp] : lastCopies_) {
        const auto row = rowOf(FileUrl::fromPath(path));
        if (row && rows()[*row].stamp == stamp) marked[*row] = 1;
    }
    return marked;
}

void Workspace::planRulesNow() {
    const QDateTime now = clock_();
    const std::vector<char> lastCopies = lastCopyRows();
    RulePlan plan = rules_.empty() ? RulePlan{} : planRules(rows(), duplicateSets(), rules_, now, {}, lastCopies);
    RuleTakes takes;
    if (draftRules_) {
        RulePlan drafted = planRules(rows(), duplicateSets(), *draftRules_, now, {}, lastCopies);
        takes = std::move(drafted.takes[static_cast<std::size_t>(draftIndex_)]);
    } else if (previewIndex_ >= 0 && static_cast<std::size_t>(previewIndex_) < plan.takes.size()) {
        takes = plan.takes[static_cast<std::size_t>(previewIndex_)];
    }
    const bool planChanged = !(plan == plan_);
    plan_ = std::move(plan);
    previewTakes_ = std::move(takes);
    if (previewTakes_.rows.empty()) {
        previewRows_.reset();
    } else {
        auto shown = std::make_shared<std::vector<char>>(rows().size(), 0);
        for (int row : previewTakes_.rows) (*shown)[static_cast<std::size_t>(row)] = 1;
        previewRows_ = std::move(shown);
    }
    // Ages move with the clock: the counts are looked at again once a minute while there are rules.
    if (rules_.empty())
        rulesTimer_.stop();
    else if (!rulesTimer_.isActive())
        rulesTimer_.start(60 * 1000);
    // A publication tells the views itself, once the rows are in place.
    if (publishing_) return;
    if (planChanged) emit rulePlanChanged();
    // The rules section lists the previewed rule's files; elsewhere the view is unchanged.
    if (filter_.section == Section::rules) applyFilter(filterNow());
    emit previewChanged();
}

RuleChoice Workspace::choiceFor(const RulePlan& plan, const RuleList& rules) const {
    RuleChoice choice;
    std::vector<char> taken(rows().size(), 0);
    for (const RuleTakes& takes : plan.takes) {
        for (int row : takes.rows) taken[static_cast<std::size_t>(row)] = 1;
    }
    for (std::size_t r = 0; r < rules.size() && r < plan.takes.size(); ++r) {
        const RowList& places = plan.takes[r].rows;
        if (places.empty()) continue;
        const MoveOrder order = ruleOrder(rules[r]);
        FilingChoice one;
        one.filing = order.filing;
        one.into = order.into;
        one.rule = order.rule;
        std::vector<char> touched(duplicateSets().size(), 0);
        for (int row : places) {
            const Entry& entry = rows()[static_cast<std::size_t>(row)];
            one.chosen.push_back(entry);
            // The copies each touched group keeps in the inbox once the whole plan has moved.
            if (const int group = groupOf(row); group >= 0 && !touched[static_cast<std::size_t>(group)]) {
                touched[static_cast<std::size_t>(group)] = 1;
                EntryList kept;
                for (int member : duplicateSets()[static_cast<std::size_t>(group)]) {
                    if (!taken[static_cast<std::size_t>(member)]) kept.push_back(rows()[static_cast<std::size_t>(member)]);
                }
                one.retained.push_back(std::move(kept));
            }
            if (folder_ && order.filing != Filing::trash) {
                if (auto name = filedNameFor(entry, order, *folder_))
                    one.renamed.emplace_back(entry.url, QString::fromStdString(*name));
            }
        }
        choice.perRule.push_back(std::move(one));
        choice.rules.push_back(static_cast<int>(r));
    }
    for (int row : plan.keptBack) choice.keptBack.push_back(rows()[static_cast<std::size_t>(row)]);
    return choice;
}

RuleChoice Workspace::chosenByRules() const {
    if (rules_.empty()) return {};
    return choiceFor(planRules(rows(), duplicateSets(), rules_, clock_(), {}, lastCopyRows()), rules_);
}

void Workspace::applyRules(RuleChoice choice) {
    if (!folder_ || !library_ || acting_ || choice.empty()) return;
    // Judged against groups still being verified, the keep-one guard would know too little.
    if (cycle_.verifying) {
        setProblem(QCoreApplication::translate(
            "Rules", "The duplicates are still being verified. Apply the rules again once they are."));
        return;
    }
    for (const Entry& kept : choice.keptBack) lastCopies_[kept.url.path] = kept.stamp;
    setActing(true);
    movesJob(library_, *folder_, std::move(choice.perRule), false);
}

void Workspace::armRules() {
    std::vector<Arming> armed;
    const QDateTime now = clock_();
    for (const Rule& rule : rules_) {
        if (!rule.automatic) continue;
        // A rule left as it was keeps its moment; a new or changed one starts now.
        const auto kept = std::find_if(arming_.begin(), arming_.end(), [&](const Arming& a) { return a.rule == rule; });
        armed.push_back(kept != arming_.end() ? *kept : Arming{rule, now, false});
    }
    arming_ = std::move(armed);
}

void Workspace::rulesScanEnded() {
    tidyByRules();
    // The scan a rule skips has passed: from the next one on it acts.
    for (Arming& arming : arming_) arming.scanned = true;
}

void Workspace::tidyByRules() {
    if (!folder_ || !library_ || acting_ || cycle_.verifying || filing_ || arming_.empty()) return;
    const QDateTime now = clock_();
    const Instant nowInstant = instantOf(now);
    std::vector<char> chosen(rows().size(), 0);
    for (int row : selection_) chosen[static_cast<std::size_t>(row)] = 1;
    std::optional<double> nextLook;  // seconds until a file waiting out its minute may be taken
    const auto eligible = [&](int row, int index) {
        const Rule& rule = rules_[static_cast<std::size_t>(index)];
        if (!rule.automatic) return false;
        const auto arming =
            std::find_if(arming_.begin(), arming_.end(), [&](const Arming& a) { return a.rule == rule && a.scanned; });
        if (arming == arming_.end()) return false;
        const Entry& entry = rows()[static_cast<std::size_t>(row)];
        // A file the user has chosen, or put back with Undo, is the user's.
        if (chosen[static_cast<std::size_t>(row)] || putBack_.contains(entry.url.path)) return false;
        if (const auto refused = refusedByThemselves_.find(entry.url.path);
            refused != refusedByThemselves_.end() && refused->second == entry.stamp)
            return false;
        const Instant changed = lastChange(entry);
        const double waited = nowInstant.sinceReference - changed.sinceReference;
        if (waited < settleSeconds) {
            const double wait = settleSeconds - waited;
            if (!nextLook || wait < *nextLook) nextLook = wait;
            return false;
        }
        // Only what arrived, changed or aged into the rule since it began to act.
        const Instant since = instantOf(arming->since);
        if (since < changed) return true;
        if (const auto line = arrivedBefore(rule.olderThan, arming->since); line && !(entry.arrived < *line))
            return true;
        return false;
    };
    const RulePlan plan = planRules(rows(), duplicateSets(), rules_, now, eligible, lastCopyRows());
    if (nextLook) rulesTimer_.start(static_cast<int>(std::clamp(*nextLook + 1, 1.0, 60.0) * 1000));
    if (plan.empty()) return;
    RuleChoice choice = choiceFor(plan, rules_);
    for (const Entry& kept : choice.keptBack) lastCopies_[kept.url.path] = kept.stamp;
    setActing(true);
    movesJob(library_, *folder_, std::move(choice.perRule), true);
}

void Workspace::rulesTick() {
    planRulesNow();
    tidyByRules();
}

QCoro::Task<> Workspace::rulesLoadJob(std::shared_ptr<Library> library, FileUrl folder, QUuid cycle) {
    JobGuard job(this, [this, cycle] { return cycle == cycle_.id; }, liveJobs_);
    if (!co_await job.nextTurn()) co_return;
    auto loadCall = jobs_->library([library, folder] {
        const auto stored = library->rulesText(folder);
        return stored ? decodeRules(*stored) : RuleList{};
    });
    const auto loaded = co_await job.outcome(loadCall);
    if (!loaded) co_return;
    if (!loaded->ok()) {
        setProblem(loaded->failure.text);
        co_return;
    }
    rules_ = std::move(*loaded->value);
    arming_.clear();
    armRules();
    previewIndex_ = rules_.empty() ? -1 : 0;
    emit rulesChanged();
    planRulesNow();
}

QCoro::Task<> Workspace::rulesStoreJob(std::shared_ptr<Library> library, FileUrl folder, RuleList rules) {
    JobGuard job(this, {}, liveJobs_);
    if (!co_await job.nextTurn()) co_return;
    auto storeCall = jobs_->library([library, folder, text = encodeRules(rules)] { library->putRulesText(folder, text); });
    const auto stored = co_await job.outcome(storeCall);
    if (!stored) co_return;
    if (!stored->ok()) setProblem(stored->failure.text);
}

}  // namespace tarnwick
