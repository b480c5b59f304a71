// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace's state: construction, the property writes and start-up.
#include "workspace/workspace.h"

#include "library/library.h"
#include "monitor/folder_monitor.h"
#include "scanner/lanes.h"
#include "workspace/app_paths.h"
#include "workspace/job_threads.h"
#include "workspace/remembered_folder.h"
#include "workspace/sample_builder.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace tarnwick {

namespace {
const QString reconnectText = QStringLiteral("Reconnect your folder to resume reviewing it.");
const QString libraryUnavailableText = QStringLiteral("Library unavailable");
}  // namespace

Workspace::Workspace(QObject* parent)
    : QObject(parent),
      status_(QStringLiteral("Opening library")),
      jobs_(std::make_unique<JobThreads>()) {
    cycle_.id = QUuid::createUuid();
    ageLineTimer_.setSingleShot(true);
    QObject::connect(&ageLineTimer_, &QTimer::timeout, this, &Workspace::followAgeLine);
    rulesTimer_.setSingleShot(true);
    QObject::connect(&rulesTimer_, &QTimer::timeout, this, &Workspace::rulesTick);
}

Workspace::~Workspace() {
    monitor_.reset();
    cancelScan();
    // Jobs still suspended find the workspace gone when they resume and end there; the threads must
    // not outlive what their calls use.
    jobs_->waitForDone();
}

void Workspace::waitForJobThreads() const {
    jobs_->waitForDone();
}

bool Workspace::settleForQuit(std::chrono::milliseconds grace) {
    monitor_.reset();
    cancelScan();
    return jobs_->settle(grace);
}

int Workspace::metadataLanes() {
    return metadataWorkers();
}

int Workspace::contentLanes() {
    return contentReads();
}

// --- property writes ---------------------------------------------------------------------------------

void Workspace::setSelection(RowList rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [this](int row) { return !view_.isShown(row); });
    // The keepers' marks describe the selection Select Extra Copies made, and only that one.
    const bool keepersGo = !keepers_.empty() && rows != selection_;
    selection_ = std::move(rows);
    emit selectionChanged();
    if (keepersGo) {
        keepers_.clear();
        emit keepersChanged();
    }
}

bool Workspace::keepSelection(RowList selection, RowList keepers) {
    const bool changed = selection != selection_ || keepers != keepers_;
    selection_ = std::move(selection);
    keepers_ = std::move(keepers);
    return changed;
}

bool Workspace::keeps(int row) const {
    return std::binary_search(keepers_.begin(), keepers_.end(), row);
}

bool Workspace::isDuplicate(const Entry& entry) const {
    const auto row = rowOf(entry.url);
    return row && rows()[*row].stamp == entry.stamp && groupOf(static_cast<int>(*row)) >= 0;
}

RowList Workspace::rowsOf(const UrlSet& urls) const {
    RowList found;
    found.reserve(urls.size());
    for (const FileUrl& url : urls) {
        if (const auto row = rowOf(url)) found.push_back(static_cast<int>(*row));
    }
    std::sort(found.begin(), found.end());
    return found;
}

EntryList Workspace::selectedEntries() const {
    EntryList chosen;
    chosen.reserve(selection_.size());
    for (int row : selection_) chosen.push_back(rows()[static_cast<std::size_t>(row)]);
    return chosen;
}

void Workspace::setSection(Section section) {
    // The rules section opens on the first rule's files.
    if (section == Section::rules && !draftRules_ && previewIndex_ < 0 && !rules_.empty()) {
        previewIndex_ = 0;
        publishing_ = true;  // the view is made below
        planRulesNow();
        publishing_ = false;
        emit previewChanged();
    }
    RowFilter filter = filterNow();
    filter.section = section;
    // A new section starts with nothing chosen, also when it is the one already shown.
    keepSelection({}, {});
    applyFilter(std::move(filter));
    emit sectionChanged();
    emit selectionChanged();
    emit keepersChanged();
}

void Workspace::setQuery(QString query) {
    RowFilter filter = filterNow();
    filter.query = searchForm(query);
    query_ = std::move(query);
    applyFilter(std::move(filter));
    emit queryChanged();
}

void Workspace::setAgeFilter(AgeFilter filter) {
    ageFilter_ = filter;
    rememberAgeFilter(filter);
    applyFilter(filterNow());
    emit ageFilterChanged();
}

void Workspace::setClock(std::function<QDateTime()> clock) {
    clock_ = std::move(clock);
    followAgeLine();
}

RowFilter Workspace::filterNow() const {
    RowFilter filter = filter_;
    filter.arrivedBefore = arrivedBefore(ageFilter_, clock_());
    filter.ruleTakes = previewRows_;
    return filter;
}

void Workspace::followAgeLine() {
    const RowFilter filter = filterNow();
    if (filter.arrivedBefore == filter_.arrivedBefore) {
        // A line counted back in calendar months stands still for a few days at the end of a month.
        if (filter_.arrivedBefore) ageLineTimer_.start(60 * 1000);
        return;
    }
    // Whether a row crossed the line: only then does the list change.
    const auto crossed = [&](const Entry& e) {
        const bool before = !filter_.arrivedBefore || e.arrived < *filter_.arrivedBefore;
        const bool now = !filter.arrivedBefore || e.arrived < *filter.arrivedBefore;
        return before != now;
    };
    if (std::none_of(rows().begin(), rows().end(), crossed)) {
        filter_ = filter;
        watchAgeLine();
        return;
    }
    applyFilter(filter);
}

void Workspace::watchAgeLine() {
    ageLineTimer_.stop();
    if (!filter_.arrivedBefore) return;
    // The line moves with the clock, never faster (a month back from the 31st stands still for a few
    // days, then goes on): the next row to cross it is not due before the gap between them has passed.
    std::optional<double> gap;  // seconds
    for (const Entry& e : rows()) {
        if (e.arrived < *filter_.arrivedBefore) continue;
        const double seconds = e.arrived.sinceReference - filter_.arrivedBefore->sinceReference;
        if (!gap || seconds < *gap) gap = seconds;
    }
    if (!gap) return;
    // Looked at again at least hourly: a change of the clock or of daylight saving time moves the line.
    constexpr double hour = 60 * 60;
    ageLineTimer_.start(static_cast<int>(std::clamp(*gap + 0.001, 1.0, hour) * 1000));
}

void Workspace::applyFilter(RowFilter filter) {
    filter_ = std::move(filter);
    view_ = rows_.view(filter_);
    watchAgeLine();
    // What the list no longer shows leaves the selection; the keepers go with any change of it.
    RowList kept;
    kept.reserve(selection_.size());
    for (int row : selection_) {
        if (view_.isShown(row)) kept.push_back(row);
    }
    const bool pruned = kept.size() != selection_.size();
    const bool changed = pruned && keepSelection(std::move(kept), {});
    emit viewChanged();
    if (changed) {
        emit selectionChanged();
        emit keepersChanged();
    }
}

void Workspace::setSettings(bool shown) {
    assign(settings_, shown, &Workspace::settingsChanged);
}

void Workspace::setProblem(std::optional<QString> problem) {
    assign(problem_, std::move(problem), &Workspace::problemChanged);
}

void Workspace::setFiling(std::optional<Filing> filing) {
    assign(filing_, filing, &Workspace::filingChanged);
}

void Workspace::setHistory(History history) {
    assign(history_, std::move(history), &Workspace::historyChanged);
}

void Workspace::setFolder(std::optional<FileUrl> folder) {
    assign(folder_, std::move(folder), &Workspace::folderChanged);
}

void Workspace::setSample(bool sample) {
    assign(sample_, sample, &Workspace::sampleChanged);
}

void Workspace::setScanning(bool scanning) {
    assign(scanning_, scanning, &Workspace::scanningChanged);
}

void Workspace::setActing(bool acting) {
    assign(acting_, acting, &Workspace::actingChanged);
}

void Workspace::setPaused(bool paused) {
    assign(paused_, paused, &Workspace::pausedChanged);
}

void Workspace::setStatus(QString status) {
    assign(status_, std::move(status), &Workspace::statusChanged);
}

void Workspace::setRefreshed(std::optional<QDateTime> refreshed) {
    assign(refreshed_, std::move(refreshed), &Workspace::refreshedChanged);
}

void Workspace::setVerifying(bool verifying) {
    if (verifying == cycle_.verifying) return;
    cycle_.verifying = verifying;
    emit verifyingChanged();
}

void Workspace::setSkipped(qint64 skipped) {
    assign(skipped_, skipped, &Workspace::skippedChanged);
}

void Workspace::setReadsHistories(bool reads) {
    rememberReadsHistories(reads);
    assign(readsHistories_, reads, &Workspace::readsHistoriesChanged);
    watchHistories();
    refresh();
}

// --- start-up ------------------------------------------------------------------------------------------

void Workspace::refuseLibrary(QString reason) {
    libraryRefusal_ = std::move(reason);
}

void Workspace::start() {
    if (started_) return;
    started_ = true;
    assign(readsHistories_, remembersReadsHistories(), &Workspace::readsHistoriesChanged);
    // A view preference: the files shown are chosen the same way as when the application last ran.
    if (const AgeFilter remembered = rememberedAgeFilter(); remembered != ageFilter_) {
        ageFilter_ = remembered;
        applyFilter(filterNow());
        emit ageFilterChanged();
    }

    const auto unavailable = [this](const QString& text) {
        setProblem(text);
        setStatus(libraryUnavailableText);
    };

    if (libraryRefusal_) {
        unavailable(*libraryRefusal_);
        return;
    }
    const QString support = supportFolder();
    try {
        if (support.isEmpty()) throw std::system_error(ENOENT, std::generic_category());
        if (!QDir().mkpath(support)) {
            // QDir says only that it failed; the platform says why.
            const int error = errno != 0 ? errno : EACCES;
            throw std::system_error(error, std::generic_category());
        }
        library_ = std::make_shared<Library>(FileUrl::fromPath(libraryFile().toStdString()));
    } catch (...) {
        unavailable(failureOf(std::current_exception()).text);
        return;
    }

    if (const std::optional<std::string> remembered = rememberedFolder()) {
        try {
            const FileUrl stored = FileUrl::fromPath(*remembered);
            // A remembered path that now resolves elsewhere (a link moved) is stale: store it anew.
            const FileUrl resolved = resolvedFolder(stored);
            connect(resolved, resolved != stored);
            return;
        } catch (...) {
            setProblem(reconnectText);
        }
    }

    const FileUrl sample = FileUrl::fromPath(sampleFolder().toStdString());
    try {
        buildSample(sample);
    } catch (...) {
        unavailable(failureOf(std::current_exception()).text);
        return;
    }
    openFolder(sample, true);
}

}  // namespace tarnwick
