// SPDX-License-Identifier: GPL-3.0-or-later
// Notices that a browser wrote one of the download histories a scan read: a download the browser
// finished while the app runs can then be looked up without a rescan.
#pragma once

#include "scanner/history_locations.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace tarnwick {

class HistoryWatch : public QObject {
public:
    // `changed` runs on this object's thread, at most once per `delay`, once a watched history, its
    // log or its journal has changed.
    HistoryWatch(std::function<void()> changed, std::chrono::milliseconds delay, QObject* parent = nullptr);

    // Watches these histories instead of those before; none stops watching.
    void watch(std::vector<HistoryFile> histories);
    const std::vector<HistoryFile>& histories() const { return histories_; }

private:
    // Adds whichever of the histories' files exist now (a log appears and goes as the browser works).
    void addFiles();

    QFileSystemWatcher* watcher_;
    QTimer* delay_;
    std::vector<HistoryFile> histories_;
};

}  // namespace tarnwick
