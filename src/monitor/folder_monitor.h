// SPDX-License-Identifier: GPL-3.0-or-later
// Watches one folder (its entries and the folder itself) and calls a notify action on the main thread,
// once per batch of changes that arrive within the coalescing latency.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
class QTimer;

namespace tarnwick {

class FolderMonitor {
public:
    using Notify = std::function<void()>;

    // Changes that arrive within this time of the first one are reported together.
    static constexpr std::chrono::milliseconds latency{650};

    // Starts watching `folder` (an absolute path) from the calling thread, which must run a Qt event
    // loop. Nothing when the folder cannot be watched: missing, not a folder, or no watches left.
    // The watch belongs to the path: when the folder there goes away that is reported once, changes of
    // the folder at its new place are not, and a folder that later appears at the path is watched.
    static std::unique_ptr<FolderMonitor> create(const std::string& folder, Notify notify);

    // Stops at once: no notify call after this, and the kernel watch is closed. The notify action may
    // release the monitor that is calling it.
    ~FolderMonitor();

    FolderMonitor(const FolderMonitor&) = delete;
    FolderMonitor& operator=(const FolderMonitor&) = delete;

    // Whether a change has been read and its batch waits for the latency to pass.
    bool batchPending() const;

private:
    FolderMonitor(int descriptor, std::string path, std::string parent, std::string name, Notify notify);

    bool watchFolder();
    void watchParent();
    bool followPath();
    void drain();
    void deliver();

    int descriptor_;
    std::string path_;      // the folder's path, without "." steps or trailing slashes
    std::string parent_;    // the path of the folder that holds it
    std::string name_;      // the folder's own name, as it appears in its parent; empty for the root
    int folderWatch_ = -1;  // -1 while no folder is at the path
    dev_t device_ = 0;      // which folder folderWatch_ watches
    ino_t inode_ = 0;
    int parentWatch_ = -1;  // -1 when the parent could not be watched
    Notify notify_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> timer_;
    // Set while the notify action runs, so that a release from inside it can defer freeing the timer
    // whose signal is still being delivered, and so that deliver() knows not to touch the monitor again.
    bool* released_ = nullptr;
};

}  // namespace tarnwick
