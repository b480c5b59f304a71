// SPDX-License-Identifier: GPL-3.0-or-later
// The scan cycle: opening a folder, scans with their follow-up requests, publishing entries, and the
// folder monitor.
#include "workspace/workspace.h"

#include "library/library.h"
#include "monitor/folder_monitor.h"
#include "records/tarnwick_error.h"
#include "scanner/cancellation.h"
#include "scanner/eligibility.h"
#include "scanner/scan_folder.h"
#include "workspace/display_name.h"
#include "workspace/job_threads.h"

#include <QCoreApplication>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <utility>

namespace tarnwick {

namespace {

// Names the journal rows that no longer decode, so the user can tell why a move is missing from the
// activity list; the rows themselves stay in the library untouched.
QString damagedRecordsText(const std::vector<std::string>& keys) {
    QStringList names;
    for (const std::string& key : keys) names << visibleText(QString::fromStdString(key));
    return QCoreApplication::translate("Workspace",
                                       "Some activity could not be read and is not shown. Damaged record: %1")
        .arg(names.join(QStringLiteral(", ")));
}

// The platform's text alone ("No such file or directory") does not say what is missing when the
// connected folder itself is gone: its name follows on a line of its own.
QString withMissingFolder(const QString& text, const FileUrl& folder) {
    struct stat status;
    if (::lstat(folder.path.c_str(), &status) == 0 || errno != ENOENT) return text;
    return text + QLatin1Char('\n') + displayName(folder);
}

}  // namespace

void Workspace::openFolder(const FileUrl& folder, bool sample) {
    renewCycle();
    monitor_.reset();
    setScanning(false);
    setSample(sample);
    setFolder(folder);
    setPaused(false);
    setQuery(QString());
    setSection(Section::inbox);
    setHistory({});
    setLastAction(std::nullopt);
    setRestoreOffer(std::nullopt);
    setRefreshed(std::nullopt);
    // The folder's own rules follow from the library; nothing of the last folder's acts here.
    rules_.clear();
    arming_.clear();
    draftRules_.reset();
    previewIndex_ = -1;
    putBack_.clear();
    refusedByThemselves_.clear();
    movedBy_.clear();
    lastCopies_.clear();
    emit rulesChanged();
    applyEntries({});
    // The scan starts on the next turn, with the watch in place by then; the cached entries are read
    // already while the watch is set up.
    refresh();
    startMonitor();
    if (library_) rulesLoadJob(library_, folder, cycle_.id);
}

void Workspace::renewCycle() {
    cancelScan();
    // Every job of the last cycle ends without effect, and what it still owed is dropped.
    const bool wasVerifying = cycle_.verifying;
    cycle_ = ScanCycle{};
    cycle_.id = QUuid::createUuid();
    if (wasVerifying) emit verifyingChanged();
}

void Workspace::cancelScan() {
    if (cycle_.scan) cycle_.scan->request_stop();
}

void Workspace::refresh() {
    if (!folder_ || !library_) return;
    if (scanning_ || acting_) {
        cycle_.dirty = true;
        return;
    }
    // The pending request is served by this scan; one asked for while observers hear of it is not.
    cycle_.dirty = false;
    setScanning(true);
    setStatus(QCoreApplication::translate("Workspace", "Reading folder"));
    cycle_.scan.emplace();
    scanJob(library_, *folder_, cycle_.id, cycle_.scan->get_token());
}

QCoro::Task<> Workspace::scanJob(std::shared_ptr<Library> library, FileUrl folder, QUuid cycle,
                                 std::stop_token stop) {
    // A stale or cancelled job changes nothing.
    JobGuard job(this, [this, cycle, stop] { return cycle == cycle_.id && !stop.stop_requested(); }, liveJobs_);
    // The cached entries, once loaded: the rows show them, and the scan takes over what they know
    // of unchanged files (their attributes are not read again).
    struct Previous {
        std::shared_ptr<const EntryList> entries;
        bool damaged = false;  // the row did not decode: whatever the scan gives must be stored
        bool shown = false;    // these are meant to be the rows on screen
    };
    // Kept by the library's thread as soon as they are decoded, before their groups are made. Left
    // unkept when loading fails, and the scan ends with the job.
    const auto previousKept = std::make_shared<std::promise<Previous>>();
    // What the last scan learned of the samples, read after the cached rows: the scan needs them only
    // once every item has been read, and a million files' keys take a good part of a second.
    const auto keysKept = std::make_shared<std::promise<std::shared_ptr<const SampleKeys>>>();
    // The cached entries are read from here on, while the window goes on with what it is doing (the
    // folder's watch, at a million files a tenth of a second); the scan starts on the next turn.
    // When the list is empty the cached entries are shown too, their groups made off the GUI thread,
    // and the rows and the scan share them: one copy of a large folder's entries, not two.
    const bool wantShown = rows().empty();
    struct Cached {
        std::shared_ptr<const EntryList> entries;
        std::optional<RowTable> shown;
    };
    auto cachedCall = jobs_->library([library, folder, wantShown, previousKept] {
        Previous previous;
        EntryList decoded;
        try {
            decoded = library->entries(folder);
        } catch (const DecodeError&) {
            // A cache row that no longer decodes is no cache: this scan's entries replace it.
            previous.damaged = true;
        }
        previous.entries = std::make_shared<const EntryList>(std::move(decoded));
        previous.shown = wantShown;
        Cached cached;
        cached.entries = previous.entries;
        previousKept->set_value(std::move(previous));
        if (wantShown) {
            RowTable table;
            table.groups = groupDuplicates(*cached.entries);
            table.shared = cached.entries;
            cached.shown = std::move(table);
        }
        return cached;
    });
    if (!co_await job.nextTurn()) co_return;
    // Every failure of a current job, a cancellation included, ends here.
    const auto fail = [this, &folder](const JobFailure& failure) {
        if (failure.cancelled) return;
        // The scan may still be reading the folder (when loading the cache failed): it ends too.
        cancelScan();
        // Without groups there is no keep-one guard: a filing that waited for them is not made.
        setVerifying(false);
        cycle_.waitingFiling.reset();
        setProblem(withMissingFolder(failure.text, folder));
        setStatus(QCoreApplication::translate("Workspace", "Scan interrupted"));
        setScanning(false);
        if (cycle_.dirty) refresh();
    };

    // Progress texts come from the scanner's threads.
    const ScanProgress progress = job.post([this](const QString& text) {
        if (scanning_) setStatus(text);
    });
    struct Scanned {
        RowTable table;
        std::size_t skipped = 0;
        bool unchanged = false;  // the same entries as the cache row: nothing to store
        bool grouped = true;     // false: the table has no groups, since the rows show these entries
        std::optional<SampleKeys> sampleKeys;  // to be stored: they differ from the stored ones
    };
    ScanOptions options;
    options.readHistories = readsHistories_;
    // A first scan of a folder of large files shows its rows as soon as they are read (unless the
    // cached rows came first); the groups follow when verification ends.
    if (rows().empty())
        options.read = job.post([this](std::vector<Entry> entries) {
            if (!scanning_ || !rows().empty()) return;
            RowTable table;
            table.entries = std::move(entries);
            table.groups.emplace();
            setVerifying(true);
            applyTable(std::move(table));
        });
    auto scannedCall = jobs_->background(
        [folder, previousLoaded = previousKept->get_future(), keysLoaded = keysKept->get_future(), progress, stop,
         options]() mutable {
            // Polled, so that a cancelled scan does not wait for a load it no longer needs.
            const auto await = [&stop](auto& future) {
                while (future.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                    throwIfCancelled(stop);
                return future.get();
            };
            // The folder's items are read once the cached entries are decoded. Decoding a large list
            // is work for every processor for a fraction of a second, and beside the scan's lanes it
            // takes several times as long: the cached rows come up sooner this way, and the scan,
            // which needs them from its first unchanged file on, loses little. The folder is listed
            // meanwhile, on this one thread.
            std::vector<FileUrl> listed = listFolder(folder);
            std::optional<Previous> previous = await(previousLoaded);
            std::optional<std::shared_ptr<const SampleKeys>> keys;
            const auto knownKeys = [&]() -> const std::shared_ptr<const SampleKeys>& {
                if (!keys) keys = await(keysLoaded);
                return *keys;
            };
            options.previousSampleKeys = [&knownKeys]() -> const SampleKeys& {
                static const SampleKeys none;
                return knownKeys() ? *knownKeys() : none;
            };
            ScanResult result = scanFolder(folder, std::move(listed), *previous->entries, progress, stop, options);
            Scanned scanned;
            if (!knownKeys() || !(*knownKeys() == result.sampleKeys)) scanned.sampleKeys = std::move(result.sampleKeys);
            scanned.unchanged = !previous->damaged && result.entries == *previous->entries;
            const bool showsThese = scanned.unchanged && previous->shown;
            previous.reset();  // dropped here, on the scan's thread
            keys.reset();
            scanned.skipped = result.skipped;
            if (showsThese) {
                // What the rows show already, groups and all (a relaunch on an unchanged folder).
                scanned.table.entries = std::move(result.entries);
                scanned.grouped = false;
            } else {
                scanned.table = prepareRows(std::move(result.entries));
            }
            return scanned;
        });

    const auto cached = co_await job.success(cachedCall, fail);
    if (!cached) co_return;
    // Shown only if nothing filled the list meanwhile; the scan has them as its previous entries
    // either way.
    if (cached->value->shown && rows().empty()) applyTable(std::move(*cached->value->shown));
    auto keysCall = jobs_->library([library, folder, keysKept] {
        std::shared_ptr<const SampleKeys> keys;
        try {
            keys = std::make_shared<const SampleKeys>(library->sampleKeys(folder));
        } catch (const std::exception&) {
            // Without them every sample is read again, and this scan's are stored.
        }
        keysKept->set_value(std::move(keys));
    });
    // Whether the rows still show these entries when the scan ends (weak: no reuse of the address).
    const std::weak_ptr<const EntryList> scannedAgainst = cached->value->entries;
    cached->value->entries.reset();
    if (!co_await job.outcome(keysCall)) co_return;
    const auto scanned = co_await job.success(scannedCall, fail);
    if (!scanned) co_return;

    // The rows are shown as soon as the scan is done, and stored after: a large folder's list costs
    // SQLite a good part of a second to write. (No move is journalled here: the move journal's order
    // of writes is untouched.)
    const bool unchanged = scanned->value->unchanged;
    setSkipped(static_cast<qint64>(scanned->value->skipped));
    setVerifying(false);
    RowTable& table = scanned->value->table;
    if (!scanned->value->grouped && rows_.sharedEntries() == scannedAgainst.lock()) {
        discardLater(std::move(table));
        // The rows stay; the age line still follows the clock.
        followAgeLine();
    } else {
        // Something replaced the rows while the scan ran: the scan's entries are shown after all.
        if (!scanned->value->grouped) table.groups = groupDuplicates(table.entries);
        applyTable(std::move(table));
    }
    // A relaunch on an unchanged folder rewrites nothing: the row would be replaced by the very same
    // bytes. A failed store still ends the scan as interrupted, but only after the history is loaded:
    // a move journalled before the failure keeps its Undo.
    std::optional<JobFailure> storeFailure;
    // The sample keys are stored whenever they differ from the stored ones, also for unchanged entries.
    if (!unchanged || scanned->value->sampleKeys) {
        auto storedCall = jobs_->library([library, folder, entries = rows_.sharedEntries(), unchanged,
                                          sampleKeys = std::move(scanned->value->sampleKeys)] {
            if (!unchanged)
                library->putEntries(folder, *entries, sampleKeys ? &*sampleKeys : nullptr);
            else if (sampleKeys)
                library->putSampleKeys(folder, *sampleKeys);
        });
        const auto stored = co_await job.outcome(storedCall);
        if (!stored) co_return;
        if (!stored->ok()) storeFailure = stored->failure;
    }
    // The journal is read whole only when it may have changed: after opening the folder (which also
    // settles moves cut short by a crash) and after a filing or an undo.
    if (cycle_.historyStale) {
        auto historyCall = jobs_->library([library, folder] {
            std::vector<std::string> damaged;
            auto history = library->history(folder, &damaged);
            return std::make_pair(std::move(history), std::move(damaged));
        });
        const auto loaded = co_await job.outcome(historyCall);
        if (!loaded) co_return;
        if (!loaded->ok()) {
            if (!storeFailure) storeFailure = loaded->failure;
        } else {
            cycle_.historyStale = false;
            setHistory(std::move(loaded->value->first));
            if (!loaded->value->second.empty()) setProblem(damagedRecordsText(loaded->value->second));
        }
    }
    if (storeFailure) {
        fail(*storeFailure);
        co_return;
    }

    setRefreshed(QDateTime::currentDateTime());
    setStatus(monitor_ || paused_ ? upToDateText()
                                  : QCoreApplication::translate("Workspace", "Manual refresh"));
    setScanning(false);
    watchHistories();
    releaseFreedMemoryLater();
    if (auto filing = std::exchange(cycle_.waitingFiling, std::nullopt)) applyFiling(std::move(*filing));
    rulesScanEnded();
    if (cycle_.dirty) refresh();
}

void Workspace::applyEntries(EntryList entries) {
    RowTable table;
    table.entries = std::move(entries);
    applyTable(std::move(table));
}

namespace {

// A chosen file as the next rows may show it again: the same address with the same stamp.
struct Chosen {
    FileUrl url;
    Stamp stamp;
};

std::vector<Chosen> chosenOf(const EntryList& rows, const RowList& places) {
    std::vector<Chosen> chosen;
    chosen.reserve(places.size());
    for (int row : places) {
        const Entry& e = rows[static_cast<std::size_t>(row)];
        chosen.push_back({e.url, e.stamp});
    }
    return chosen;
}

}  // namespace

void Workspace::applyTable(RowTable table) {
    const std::vector<Chosen> selected = chosenOf(rows(), selection_);
    const std::vector<Chosen> kept = chosenOf(rows(), keepers_);
    rows_.replace(std::move(table));
    const bool judged = !rules_.empty() || draftRules_ || previewRows_;
    publishing_ = true;
    planRulesNow();
    publishing_ = false;
    filter_ = filterNow();
    view_ = rows_.view(filter_);
    watchAgeLine();

    // The one pass from addresses to places: a chosen file stays chosen only where the new rows show
    // it, unchanged. Anything else (changed, replaced under its name, hidden, gone) leaves the choice.
    const auto carried = [this](const std::vector<Chosen>& chosen) {
        RowList places;
        places.reserve(chosen.size());
        for (const Chosen& c : chosen) {
            const auto row = rowOf(c.url);
            if (row && rows()[*row].stamp == c.stamp && view_.isShown(static_cast<int>(*row)))
                places.push_back(static_cast<int>(*row));
        }
        std::sort(places.begin(), places.end());
        return places;
    };
    RowList selection = carried(selected);
    RowList keepers = carried(kept);
    // The keepers mark the selection Select Extra Copies made: any loss ends them.
    if (selection.size() != selected.size() || keepers.size() != kept.size()) keepers.clear();
    const bool chosenBefore = !selected.empty() || !kept.empty();
    keepSelection(std::move(selection), std::move(keepers));
    emit rowsChanged();
    if (judged) {
        emit rulePlanChanged();
        emit previewChanged();
    }
    if (chosenBefore) {
        emit selectionChanged();
        emit keepersChanged();
    }
}

void Workspace::startMonitor() {
    if (!folder_ || paused_) return;
    monitor_.reset();
    // Never refresh inside the monitor's own callback: a job of its own follows.
    monitor_ = FolderMonitor::create(folder_->path, JobGuard(this).post([this] {
        if (!paused_) refresh();
    }));
}

void Workspace::togglePause() {
    setPaused(!paused_);
    if (paused_) {
        monitor_.reset();
    } else {
        startMonitor();
        refresh();
    }
}

}  // namespace tarnwick
