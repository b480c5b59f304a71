// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/history_watch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStringList>
#include <QTimer>

namespace tarnwick {

namespace {

QString pathOf(const std::string& path) {
    return QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size()));
}

}  // namespace

HistoryWatch::HistoryWatch(std::function<void()> changed, std::chrono::milliseconds delay, QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), delay_(new QTimer(this)) {
    delay_->setSingleShot(true);
    delay_->setInterval(delay);
    connect(delay_, &QTimer::timeout, this, std::move(changed));
    // Not restarted by later changes: a browser in use writes its history every few seconds, and the
    // lookup must not wait for it to pause.
    const auto noted = [this] {
        addFiles();
        if (!delay_->isActive()) delay_->start();
    };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, noted);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, noted);
}

void HistoryWatch::watch(std::vector<HistoryFile> histories) {
    if (histories == histories_) {
        addFiles();
        return;
    }
    histories_ = std::move(histories);
    delay_->stop();
    if (const QStringList watched = watcher_->files() + watcher_->directories(); !watched.isEmpty())
        watcher_->removePaths(watched);
    if (histories_.empty()) return;
    // The folders too: a log or journal made there is a write, and a history replaced by a rename
    // drops the watch of the file itself.
    QStringList folders;
    for (const HistoryFile& history : histories_) {
        const QString folder = QFileInfo(pathOf(history.path)).absolutePath();
        if (!folders.contains(folder)) folders.push_back(folder);
    }
    watcher_->addPaths(folders);
    addFiles();
}

void HistoryWatch::addFiles() {
    const QStringList watched = watcher_->files();
    QStringList missing;
    for (const HistoryFile& history : histories_) {
        for (const char* suffix : {"", "-wal", "-journal"}) {
            const QString file = pathOf(history.path + suffix);
            if (!watched.contains(file) && QFileInfo(file).isFile()) missing.push_back(file);
        }
    }
    if (!missing.isEmpty()) watcher_->addPaths(missing);
}

}  // namespace tarnwick
