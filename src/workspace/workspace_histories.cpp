// SPDX-License-Identifier: GPL-3.0-or-later
// Sources from the browsers' download histories between scans: when a history the scan read changes
// (a download finished meanwhile), the rows without a source are looked up again, and only they.
#include "workspace/workspace.h"

#include "library/library.h"
#include "scanner/download_sources.h"
#include "workspace/history_watch.h"
#include "workspace/job_threads.h"

#include <algorithm>

namespace tarnwick {

namespace {

// A browser notes a finished download a moment after the file arrives, and then keeps writing its
// history while it is used: one lookup at most this often.
constexpr std::chrono::milliseconds lookupDelay{1500};

}  // namespace

void Workspace::watchHistories() {
    if (!historyWatch_) historyWatch_ = new HistoryWatch([this] { lookUpUnrecorded(); }, lookupDelay, this);
    historyWatch_->watch(readsHistories_ && folder_ ? findDownloadHistories() : std::vector<HistoryFile>{});
}

void Workspace::lookUpUnrecorded() {
    // A scan (running, or following a job) reads the histories itself.
    if (!readsHistories_ || !folder_ || !library_ || scanning_ || acting_ || !historyWatch_) return;
    const std::shared_ptr<const EntryList> shown = rows_.sharedEntries();
    if (std::none_of(shown->begin(), shown->end(), [](const Entry& e) { return e.origins.empty(); })) return;
    lookUpJob(library_, *folder_, cycle_.id, shown, historyWatch_->histories());
}

QCoro::Task<> Workspace::lookUpJob(std::shared_ptr<Library> library, FileUrl folder, QUuid cycle,
                                   std::shared_ptr<const EntryList> shown,
                                   std::vector<HistoryFile> histories) {
    JobGuard job(this, [this, cycle] { return cycle == cycle_.id; }, liveJobs_);
    if (!co_await job.nextTurn()) co_return;
    // The rows with their new sources, or nothing when no row gained one.
    auto lookedUpCall = jobs_->background([folder, shown, histories]() -> std::optional<RowTable> {
        std::vector<std::string_view> names;
        for (const Entry& entry : *shown)
            if (entry.origins.empty()) {
                const std::string_view path = entry.url.path;
                names.push_back(path.substr(path.find_last_of('/') + 1));
            }
        const DownloadSources sources = readDownloadSources(histories, folder, FileNames(names));
        if (sources.empty()) return std::nullopt;
        EntryList entries;
        bool gained = false;
        for (const Entry& entry : *shown) {
            entries.push_back(entry);
            if (!entry.origins.empty()) continue;
            entries.back().origins = sources.sourcesFor(entry.url.path, entry.arrived);
            gained = gained || !entries.back().origins.empty();
        }
        if (!gained) return std::nullopt;
        return prepareRows(std::move(entries));
    });
    const auto lookedUp = co_await job.outcome(lookedUpCall);
    if (!lookedUp || !lookedUp->ok() || !*lookedUp->value) co_return;
    // Rows replaced meanwhile came from a scan or a job, which a scan follows: they are newer.
    if (rows_.sharedEntries() != shown || scanning_ || acting_ || !readsHistories_) co_return;
    applyTable(std::move(**lookedUp->value));
    auto storedCall = jobs_->library(
        [library, folder, entries = rows_.sharedEntries()] { library->putEntries(folder, *entries); });
    co_await job.outcome(storedCall);
}

}  // namespace tarnwick
