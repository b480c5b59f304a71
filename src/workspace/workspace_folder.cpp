// SPDX-License-Identifier: GPL-3.0-or-later
// Folder access: choosing the folder, holding and remembering it, and forgetting it.
#include "workspace/workspace.h"

#include "library/library.h"
#include "monitor/folder_monitor.h"
#include "workspace/job_threads.h"
#include "workspace/remembered_folder.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace tarnwick {

void Workspace::chooseFolder() {
    if (acting_ || !chooser_) return;
    FolderPanel panel;
    panel.startFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    panel.prompt = QCoreApplication::translate("Workspace", "Use this folder");
    panel.message = QCoreApplication::translate(
        "Workspace", "Choose Downloads or another folder to review. Files move only when you confirm.");
    const std::optional<QString> chosen = chooser_(panel);
    if (!chosen || chosen->isEmpty()) return;
    connectChosen(*chosen);
}

void Workspace::connectChosen(const QString& chosen) {
    if (acting_ || chosen.isEmpty()) return;
    try {
        connect(FileUrl::fromPath(localPathBytes(chosen)), true);
    } catch (...) {
        setProblem(failureOf(std::current_exception()).text);
    }
}

void Workspace::connect(const FileUrl& folder, bool remember) {
    // Linux has no access grants to begin and end: access is whether the folder opens for reading.
    // A folder reached through a link is held by its resolved path, so that moves inside it never
    // pass through the link.
    const FileUrl resolved = resolvedFolder(folder);
    if (remember) rememberFolder(resolved);
    openFolder(resolved, false);
}

void Workspace::forgetFolder() {
    if (!folder_ || !library_ || acting_) return;
    // First the remembered path: a folder forgotten here but still stored would come back at the next
    // launch with its history gone. When it cannot be written nothing else changes.
    try {
        forgetRememberedFolder();
    } catch (...) {
        setProblem(failureOf(std::current_exception()).text);
        return;
    }
    renewCycle();
    monitor_.reset();
    setActing(true);
    forgetJob(library_, *folder_);
}

QCoro::Task<> Workspace::forgetJob(std::shared_ptr<Library> library, FileUrl folder) {
    JobGuard job(this, {}, liveJobs_);
    if (!co_await job.nextTurn()) co_return;
    auto clearedCall = jobs_->library([library, folder] { library->clear(folder); });
    const auto cleared = co_await job.outcome(clearedCall);
    if (!cleared) co_return;
    if (cleared->ok()) {
        started_ = false;
        setScanning(false);
        setActing(false);
        cycle_.dirty = false;
        // The forgotten folder is no longer shown, whatever start-up manages to open in its place: when
        // it opens nothing, the views say that no folder is connected.
        setSample(false);
        setFolder(std::nullopt);
        setHistory({});
        applyEntries({});
        start();
    } else {
        setActing(false);
        setScanning(false);
        setProblem(cleared->failure.text);
        // The folder stays connected, so it stays remembered too.
        if (!sample_) {
            try {
                rememberFolder(folder);
            } catch (...) {
            }
        }
        startMonitor();
    }
}

}  // namespace tarnwick
