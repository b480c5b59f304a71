// SPDX-License-Identifier: GPL-3.0-or-later
// The user's actions: filing a selection (with the keep-one guard and the re-check of retained
// duplicate copies) and undoing a recorded move.
#include "workspace/workspace.h"

#include "library/library.h"
#include "records/tarnwick_error.h"
#include "scanner/read_stamp.h"
#include "workspace/display_name.h"
#include "workspace/job_threads.h"

#include <algorithm>

namespace tarnwick {

namespace {

// One unchanged copy is enough: the group still has a member in the inbox whose content was verified.
bool someCopyUnchanged(const EntryList& retained) {
    return std::any_of(retained.begin(), retained.end(), [](const Entry& copy) {
        const std::optional<Stamp> now = readStamp(copy.url);
        return now && *now == copy.stamp;
    });
}

const QString keepOneText = QStringLiteral("Keep one file from each matching group in the inbox.");

QString reportText(const std::vector<QString>& lines) {
    QStringList shown;
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) shown << lines[i];
    if (lines.size() > 3) shown << QStringLiteral("And %1 more.").arg(lines.size() - 3);
    return shown.join(QLatin1Char('\n'));
}

}  // namespace

FilingChoice Workspace::chosenForFiling(Filing filing) const {
    FilingChoice choice;
    choice.filing = filing;
    choice.chosen = selectedEntries();
    choice.extraCopies = !keepers_.empty();
    // The retained copies of every touched group, in group order; a group left with none fails the guard.
    std::vector<char> chosen(rows().size(), 0);
    for (int row : selection_) chosen[static_cast<std::size_t>(row)] = 1;
    std::vector<char> touched(duplicateSets().size(), 0);
    for (int row : selection_) {
        if (const int group = groupOf(row); group >= 0) touched[static_cast<std::size_t>(group)] = 1;
    }
    bool someGroupEmptied = false;
    for (std::size_t g = 0; g < duplicateSets().size(); ++g) {
        if (!touched[g]) continue;
        EntryList kept;
        for (int row : duplicateSets()[g]) {
            if (!chosen[static_cast<std::size_t>(row)]) kept.push_back(rows()[static_cast<std::size_t>(row)]);
        }
        if (kept.empty()) someGroupEmptied = true;
        choice.retained.push_back(std::move(kept));
    }
    if (filing != Filing::file && someGroupEmptied) choice.refusal = keepOneText;
    // Nothing is replaced: a taken name is said before anything moves, with the name the file will take.
    if (filing != Filing::trash) {
        for (const Entry& e : choice.chosen) {
            if (auto name = filedName(e, filing)) choice.renamed.emplace_back(e.url, std::move(*name));
        }
    }
    return choice;
}

MoveOrder FilingChoice::order(std::optional<RecordId> action) const {
    return MoveOrder{filing, into, action, rule};
}

UrlSet FilingChoice::chosenUrls() const {
    UrlSet urls;
    urls.reserve(chosen.size());
    for (const Entry& e : chosen) urls.insert(e.url);
    return urls;
}

std::optional<QString> Workspace::keepOneRefusal(Filing filing, const UrlSet& chosen, const Entry& entry) const {
    if (filing == Filing::file) return std::nullopt;
    // The groups as the rows show them now, which a scan may have published since the choice was made.
    const auto row = rowOf(entry.url);
    if (!row || rows()[*row].stamp != entry.stamp) return std::nullopt;  // the move refuses it anyway
    const int group = groupOf(static_cast<int>(*row));
    if (group < 0) return std::nullopt;
    for (int member : duplicateSets()[static_cast<std::size_t>(group)]) {
        if (!chosen.contains(rows()[static_cast<std::size_t>(member)].url)) return std::nullopt;
    }
    return keepOneText;
}

void Workspace::applyFiling(FilingChoice choice) {
    if (!folder_ || !library_ || acting_) return;
    if (choice.chosen.empty()) return;
    // The keep-one guard needs the duplicate groups: the filing is made when verification ends.
    if (cycle_.verifying) {
        cycle_.waitingFiling = std::move(choice);
        return;
    }
    if (!choice.refusal) {
        const UrlSet chosen = choice.chosenUrls();
        for (const Entry& e : choice.chosen) {
            if ((choice.refusal = keepOneRefusal(choice.filing, chosen, e))) break;
        }
    }
    if (choice.refusal) {
        setProblem(*choice.refusal);
        return;
    }
    setActing(true);
    std::vector<FilingChoice> choices;
    choices.push_back(std::move(choice));
    movesJob(library_, *folder_, std::move(choices), false);
}

QCoro::Task<> Workspace::movesJob(std::shared_ptr<Library> library, FileUrl folder,
                                  std::vector<FilingChoice> choices, bool byThemselves) {
    JobGuard job(this, {}, liveJobs_);
    if (!co_await job.nextTurn()) co_return;
    std::vector<QString> report;
    // One id for every file of this action, so that it can be undone as a whole.
    const RecordId action = RecordId::random();
    int moves = 0;
    int movingRules = 0;
    std::optional<QString> lastRule;
    // The keep-one guard counts every file of the action as leaving, whichever rule moves it.
    UrlSet chosen;
    for (const FilingChoice& choice : choices) {
        for (const Entry& e : choice.chosen) chosen.insert(e.url);
    }
    for (const FilingChoice& choice : choices) {
    const std::vector<EntryList>& retained = choice.retained;
    int movedHere = 0;
    for (const Entry& entry : choice.chosen) {
        if (choice.filing != Filing::file && entry.digest && !retained.empty()) {
            const auto group = std::find_if(retained.begin(), retained.end(), [&](const EntryList& copies) {
                return !copies.empty() && copies.front().digest == entry.digest;
            });
            if (group != retained.end() && !someCopyUnchanged(*group)) {
                report.push_back(
                    QStringLiteral("The retained copy of %1 changed. Refresh and review the group.")
                        .arg(displayName(entry.url)));
                continue;
            }
        }
        // A scan that was running when the filing started may have published new groups since.
        if (const auto refusal = keepOneRefusal(choice.filing, chosen, entry)) {
            if (std::find(report.begin(), report.end(), *refusal) == report.end()) report.push_back(*refusal);
            continue;
        }
        // The library moves the file only while its stamp is the one chosen.
        auto movedCall = jobs_->library([library, entry, order = choice.order(action), folder] {
            library->move(entry, order, folder);
        });
        const auto moved = co_await job.outcome(movedCall);
        if (!moved) co_return;
        if (moved->ok()) {
            ++moves;
            movedBy_[action].push_back(entry.url.path);
            ++movedHere;
        } else if (byThemselves) {
            // A file that changed is judged again when the scan sees it; any other refusal would
            // only repeat itself, so that one file is left alone while it stays as it is.
            const auto now = readStamp(entry.url);
            if (now && *now == entry.stamp) {
                refusedByThemselves_[entry.url.path] = entry.stamp;
                report.push_back(moved->failure.text);
            }
        } else {
            report.push_back(moved->failure.text);
        }
    }
    if (movedHere > 0) {
        ++movingRules;
        if (choice.rule) lastRule = QString::fromStdString(*choice.rule);
    }
    }
    cycle_.historyStale = true;
    if (moves > 0) {
        ActionReport done{action, choices.front().filing, moves, std::nullopt, 0};
        if (choices.front().rule) {
            done.rules = movingRules;
            if (movingRules == 1) done.rule = lastRule;
            // Several rules with one kind of move are still that move; mixed ones are the rules' moves.
            for (const FilingChoice& c : choices) {
                if (c.filing != done.filing) done.filing = Filing::file;
            }
        }
        setLastAction(std::move(done));
    }
    if (!report.empty()) setProblem(reportText(report));
    // What the user chose was acted on; rules acting by themselves leave the user's choice alone.
    if (!byThemselves) setSelection({});
    setActing(false);
    refresh();
}

void Workspace::restoreMove(const MoveRecord& record, bool underFreeName) {
    if (!folder_ || !library_ || acting_) return;
    putBack_.insert(record.item.url.path);
    setActing(true);
    restoreJob(library_, *folder_, record, underFreeName);
}

QCoro::Task<> Workspace::restoreJob(std::shared_ptr<Library> library, FileUrl folder, MoveRecord record,
                                    bool underFreeName) {
    JobGuard job(this, {}, liveJobs_);
    if (!co_await job.nextTurn()) co_return;
    // A name taken in the folder is not the end of it: the free name it could take instead comes back
    // with the refusal, in the same library call, so that nothing can take it in between unseen.
    auto restoredCall = jobs_->library([library, id = record.id, folder, underFreeName] {
        try {
            library->restore(id, folder, underFreeName);
            return std::optional<std::string>();
        } catch (const TarnwickError&) {
            if (underFreeName) throw;
            auto free = library->freeRestoreName(id, folder);
            if (!free) throw;
            return free;
        }
    });
    const auto restored = co_await job.outcome(restoredCall);
    if (!restored) co_return;
    if (!restored->ok())
        setProblem(restored->failure.text);
    else if (const std::optional<std::string>& free = *restored->value)
        setRestoreOffer(RestoreOffer{record, displayName(record.item.url), QString::fromStdString(*free)});
    cycle_.historyStale = true;
    setActing(false);
    refresh();
}

}  // namespace tarnwick
