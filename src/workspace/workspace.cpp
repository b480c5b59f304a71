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
      cycle_(QUuid::createUuid()),
      jobs_(std::make_unique<JobThreads>()) {}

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

void Workspace::setSelection(UrlSet selection) {
    // The keepers' marks describe the selection Select Extra Copies made, and only that one.
    const bool keepersGo = (!keepers_.empty() || !keeperPositions_.empty()) && selection != selection_;
    assign(selection_, std::move(selection), &Workspace::selectionChanged);
    if (keepersGo) {
        keeperPositions_.clear();
        assign(keepers_, UrlSet{}, &Workspace::keepersChanged);
    }
}

const UrlSet& Workspace::keepers() const {
    if (!keeperPositions_.empty()) {
        const DuplicateSets& sets = duplicateSets();
        keepers_.reserve(keeperPositions_.size());
        for (std::size_t g = 0; g < keeperPositions_.size() && g < sets.size(); ++g) {
            if (keeperPositions_[g] >= 0)
                keepers_.insert(sets[g][static_cast<std::size_t>(keeperPositions_[g])].url);
        }
        keeperPositions_.clear();
    }
    return keepers_;
}

bool Workspace::keeps(std::size_t group, std::size_t member) const {
    if (!keeperPositions_.empty())
        return group < keeperPositions_.size() && keeperPositions_[group] == static_cast<int>(member);
    const DuplicateSets& sets = duplicateSets();
    return !keepers_.empty() && group < sets.size() && member < sets[group].size() &&
           keepers_.contains(sets[group][member].url);
}

void Workspace::setSection(Section section) {
    updateAgeCutoff();
    assign(section_, section, &Workspace::sectionChanged);
    setSelection({});
}

void Workspace::setQuery(QString query) {
    updateAgeCutoff();
    assign(query_, std::move(query), &Workspace::queryChanged);
}

void Workspace::setAgeFilter(AgeFilter filter) {
    ageFilter_ = filter;
    updateAgeCutoff();
    rememberAgeFilter(filter);
    emit ageFilterChanged();
}

void Workspace::setClock(std::function<QDateTime()> clock) {
    clock_ = std::move(clock);
    updateAgeCutoff();
}

void Workspace::updateAgeCutoff() {
    arrivedBefore_ = arrivedBefore(ageFilter_, clock_());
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
        updateAgeCutoff();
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
