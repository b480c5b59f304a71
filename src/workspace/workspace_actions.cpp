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

QString reportText(const std::vector<QString>& lines) {
    QStringList shown;
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) shown << lines[i];
    if (lines.size() > 3) shown << QStringLiteral("And %1 more.").arg(lines.size() - 3);
    return shown.join(QLatin1Char('\n'));
}

}  // namespace

EntryList Workspace::selectedEntries() const {
    EntryList chosen;
    if (selection_.empty()) return chosen;
    for (const Entry& e : rows()) {
        if (selection_.contains(e.url)) chosen.push_back(e);
    }
    return chosen;
}

void Workspace::applyFiling(Filing filing) {
    if (!folder_ || !library_ || acting_) return;
    // The keep-one guard needs the duplicate groups: the request is served when verification ends.
    if (verifying_) {
        waitingFiling_ = filing;
        return;
    }
    EntryList chosen = selectedEntries();
    if (chosen.empty()) return;

    UrlSet chosenUrls;
    for (const Entry& e : chosen) chosenUrls.insert(e.url);
    // The retained copies of every touched group, in group order; a group left with none fails the guard.
    std::vector<EntryList> retained;
    bool someGroupEmptied = false;
    for (const auto& group : duplicateSets()) {
        const bool touched = std::any_of(group.begin(), group.end(),
                                         [&](const Entry& e) { return chosenUrls.contains(e.url); });
        if (!touched) continue;
        EntryList kept;
        for (const Entry& e : group) {
            if (!chosenUrls.contains(e.url)) kept.push_back(e);
        }
        if (kept.empty()) someGroupEmptied = true;
        retained.push_back(std::move(kept));
    }
    if (filing != Filing::file && someGroupEmptied) {
        setProblem(QStringLiteral("Keep one file from each matching group in the inbox."));
        return;
    }
    setActing(true);
    filingJob(library_, *folder_, std::move(chosen), filing, std::move(retained));
}

QCoro::Task<> Workspace::filingJob(std::shared_ptr<Library> library, FileUrl folder, EntryList chosen,
                                   Filing filing, std::vector<EntryList> retained) {
    JobGuard job(this);
    if (!co_await job.nextTurn()) co_return;
    std::vector<QString> report;
    // One id for every file of this action, so that it can be undone as a whole.
    const RecordId action = RecordId::random();
    int moves = 0;
    for (const Entry& entry : chosen) {
        if (filing != Filing::file && entry.digest && !retained.empty()) {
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
        auto movedCall = jobs_->library(
            [library, entry, filing, folder, action] { library->move(entry, filing, folder, action); });
        const auto moved = co_await job.outcome(movedCall);
        if (!moved) co_return;
        if (!moved->ok())
            report.push_back(moved->failure.text);
        else
            ++moves;
    }
    if (moves > 0) setLastAction(ActionReport{action, filing, moves});
    if (!report.empty()) setProblem(reportText(report));
    setSelection({});
    setActing(false);
    refresh();
}

void Workspace::restoreMove(const MoveRecord& record, bool underFreeName) {
    if (!folder_ || !library_ || acting_) return;
    setActing(true);
    restoreJob(library_, *folder_, record, underFreeName);
}

QCoro::Task<> Workspace::restoreJob(std::shared_ptr<Library> library, FileUrl folder, MoveRecord record,
                                    bool underFreeName) {
    JobGuard job(this);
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
    setActing(false);
    refresh();
}

}  // namespace tarnwick
