// SPDX-License-Identifier: GPL-3.0-or-later
// Taking an action back as a whole, and what the confirmation and an Undo say about names that are
// taken: the workspace's side of keeping both.
#include "workspace/workspace.h"

#include "library/library.h"
#include "workspace/display_name.h"
#include "workspace/job_threads.h"

namespace tarnwick {

void Workspace::setLastAction(std::optional<ActionReport> action) {
    assign(lastAction_, std::move(action), &Workspace::lastActionChanged);
}

void Workspace::setRestoreOffer(std::optional<RestoreOffer> offer) {
    assign(restoreOffer_, std::move(offer), &Workspace::restoreOfferChanged);
}

std::optional<QString> Workspace::filedName(const Entry& entry, Filing filing) const {
    if (!folder_) return std::nullopt;
    // A few lookups in one folder: cheap enough for the GUI thread while the confirmation is built.
    const auto name = filedNameFor(entry, filing, *folder_);
    if (!name) return std::nullopt;
    return QString::fromStdString(*name);
}

void Workspace::undoLastAction() {
    if (lastAction_) restoreAction(lastAction_->action);
}

void Workspace::restoreAction(const RecordId& action) {
    if (!folder_ || !library_ || acting_) return;
    // What an Undo puts back stays: no rule takes it again by itself.
    for (const MoveRecord& record : history_) {
        if (record.action == action) putBack_.insert(record.item.url.path);
    }
    if (const auto moved = movedBy_.find(action); moved != movedBy_.end())
        putBack_.insert(moved->second.begin(), moved->second.end());
    setActing(true);
    restoreActionJob(library_, *folder_, action);
}

QCoro::Task<> Workspace::restoreActionJob(std::shared_ptr<Library> library, FileUrl folder, RecordId action) {
    JobGuard job(this, {}, liveJobs_);
    if (!co_await job.nextTurn()) co_return;
    auto restoredCall = jobs_->library([library, action, folder] { return library->restoreAction(action, folder); });
    const auto restored = co_await job.outcome(restoredCall);
    if (!restored) co_return;
    if (!restored->ok()) {
        setProblem(restored->failure.text);
    } else if (const auto& refusals = restored->value->refusals; !refusals.empty()) {
        // Each line names its file: several files stayed, and each for its own reason.
        QStringList lines;
        for (std::size_t i = 0; i < refusals.size() && i < 3; ++i)
            lines << displayName(refusals[i].file) + QStringLiteral(": ") + QString::fromStdString(refusals[i].message);
        if (refusals.size() > 3) lines << QStringLiteral("And %1 more.").arg(refusals.size() - 3);
        setProblem(lines.join(QLatin1Char('\n')));
    }
    cycle_.historyStale = true;
    // Taken back, or as far as it goes: the notice and Ctrl+Z have nothing more to offer for it.
    if (lastAction_ && lastAction_->action == action) setLastAction(std::nullopt);
    setActing(false);
    refresh();
}

}  // namespace tarnwick
