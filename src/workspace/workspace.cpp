// The workspace's state: construction, the property writes and start-up.
#include "workspace/workspace.h"

#include "library/library.h"
#include "monitor/folder_monitor.h"
#include "scanner/lanes.h"
#include "workspace/job_threads.h"
#include "workspace/remembered_folder.h"
#include "workspace/sample_builder.h"

#include <QDir>
#include <QStandardPaths>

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
    pendingText_.waitForFinished();
    // Jobs still suspended find the workspace gone when they resume and end there; the threads must
    // not outlive what their calls use.
    jobs_->waitForDone();
}

QString Workspace::supportFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return {};
    return data + QStringLiteral("/Tarnwick");
}

int Workspace::metadataLanes() {
    return metadataWorkers();
}

int Workspace::contentLanes() {
    return contentReads();
}

QString Workspace::libraryFile() {
    const QString folder = supportFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/library.sqlite");
}

// --- property writes ---------------------------------------------------------------------------------

void Workspace::setSelection(UrlSet selection) {
    selection_ = std::move(selection);
    emit selectionChanged();
}

void Workspace::setSection(Section section) {
    section_ = section;
    emit sectionChanged();
    setSelection({});
}

void Workspace::setQuery(QString query) {
    query_ = std::move(query);
    emit queryChanged();
}

void Workspace::setSettings(bool shown) {
    settings_ = shown;
    emit settingsChanged();
}

void Workspace::setProblem(std::optional<QString> problem) {
    problem_ = std::move(problem);
    emit problemChanged();
}

void Workspace::setFiling(std::optional<Filing> filing) {
    filing_ = filing;
    emit filingChanged();
}

void Workspace::setRows(EntryList rows) {
    discardLater(std::exchange(rows_, std::make_shared<const EntryList>(std::move(rows))));
    emit rowsChanged();
}

void Workspace::setHistory(History history) {
    history_ = std::move(history);
    emit historyChanged();
}

void Workspace::setFolder(std::optional<FileUrl> folder) {
    folder_ = std::move(folder);
    emit folderChanged();
}

void Workspace::setSample(bool sample) {
    sample_ = sample;
    emit sampleChanged();
}

void Workspace::setScanning(bool scanning) {
    scanning_ = scanning;
    emit scanningChanged();
}

void Workspace::setActing(bool acting) {
    acting_ = acting;
    emit actingChanged();
}

void Workspace::setPaused(bool paused) {
    paused_ = paused;
    emit pausedChanged();
}

void Workspace::setStatus(QString status) {
    status_ = std::move(status);
    emit statusChanged();
}

void Workspace::setRefreshed(std::optional<QDateTime> refreshed) {
    refreshed_ = std::move(refreshed);
    emit refreshedChanged();
}

void Workspace::setSkipped(qint64 skipped) {
    skipped_ = skipped;
    emit skippedChanged();
}

// --- start-up ------------------------------------------------------------------------------------------

void Workspace::start() {
    if (started_) return;
    started_ = true;

    const auto unavailable = [this](const QString& text) {
        setProblem(text);
        setStatus(libraryUnavailableText);
    };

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

    const FileUrl sampleFolder =
        FileUrl::fromPath((support + QLatin1Char('/') + QLatin1String(sampleFolderName)).toStdString());
    try {
        buildSample(sampleFolder);
    } catch (...) {
        unavailable(failureOf(std::current_exception()).text);
        return;
    }
    openFolder(sampleFolder, true);
}

}  // namespace tarnwick
