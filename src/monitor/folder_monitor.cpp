// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/folder_monitor.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

namespace tarnwick {

namespace {

// Every change to an entry of the folder, and the folder itself going away or moving. IN_EXCL_UNLINK
// keeps files that were deleted while still open from reporting writes after they left the folder.
constexpr std::uint32_t folderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                     IN_ATTRIB | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                     IN_EXCL_UNLINK;
// The parent tells us when something else takes the folder's name, or the name goes away; its own
// moves and deletion mean the path must be looked at again.
constexpr std::uint32_t parentMask =
    IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// What tells that a watched folder is no longer where it was, or no longer watched.
constexpr std::uint32_t leftMask = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

struct SplitPath {
    std::string path;
    std::string parent;
    std::string name;  // empty for the root, which has no parent to watch
};

// "." steps and repeated or trailing slashes name no other folder, but left in they would make the
// folder its own parent ("/a/Downloads/." would watch Downloads as the parent of "."), and the
// parent's watch would replace the folder's.
SplitPath split(const std::string& given) {
    const bool absolute = !given.empty() && given.front() == '/';
    std::vector<std::string> steps;
    for (std::size_t at = 0; at <= given.size();) {
        const std::size_t slash = std::min(given.find('/', at), given.size());
        std::string step = given.substr(at, slash - at);
        at = slash + 1;
        if (step.empty() || step == ".") continue;
        if (step == ".." && !steps.empty() && steps.back() != "..") {
            steps.pop_back();
        } else if (step != ".." || !absolute) {  // the root is its own parent
            steps.push_back(std::move(step));
        }
    }
    auto join = [&](std::size_t count) {
        std::string joined = absolute ? "/" : "";
        for (std::size_t i = 0; i < count; ++i) joined += (i > 0 ? "/" : "") + steps[i];
        return joined.empty() ? std::string(".") : joined;
    };
    // The root, or a relative path that climbs out of its start, has no parent worth watching.
    if (steps.empty() || steps.back() == "..") return {join(steps.size()), {}, {}};
    return {join(steps.size()), join(steps.size() - 1), steps.back()};
}

}  // namespace

std::unique_ptr<FolderMonitor> FolderMonitor::create(const std::string& folder, Notify notify) {
    if (folder.empty()) return nullptr;
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) return nullptr;
    SplitPath where = split(folder);
    std::unique_ptr<FolderMonitor> monitor(new FolderMonitor(descriptor, std::move(where.path),
                                                             std::move(where.parent), std::move(where.name),
                                                             std::move(notify)));
    if (!monitor->watchFolder()) return nullptr;
    // Without the parent (no permission, no watches left) the folder's own delete and move events
    // still report it going away, so monitoring goes on with the folder alone.
    monitor->watchParent();
    return monitor;
}

FolderMonitor::FolderMonitor(int descriptor, std::string path, std::string parent, std::string name,
                             Notify notify)
    : descriptor_(descriptor),
      path_(std::move(path)),
      parent_(std::move(parent)),
      name_(std::move(name)),
      notify_(std::move(notify)),
      notifier_(std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read)),
      timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    timer_->setInterval(latency);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { deliver(); });
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
}

// Watches the folder now at the path and remembers which one it is; false when there is none.
bool FolderMonitor::watchFolder() {
    const int watch = ::inotify_add_watch(descriptor_, path_.c_str(), folderMask);
    if (watch < 0) return false;
    struct stat st;
    if (::stat(path_.c_str(), &st) != 0) {
        ::inotify_rm_watch(descriptor_, watch);
        return false;
    }
    folderWatch_ = watch;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return true;
}

// (Re)watches whatever folder is at the parent's path now; a parent that moved away tells nothing
// about the path any more.
void FolderMonitor::watchParent() {
    if (name_.empty()) return;
    // Adding to the mask, so that a parent that is the folder itself (a bind mount) keeps its events.
    int watch = ::inotify_add_watch(descriptor_, parent_.c_str(), parentMask | IN_MASK_ADD);
    if (watch == folderWatch_) watch = -1;
    if (parentWatch_ >= 0 && parentWatch_ != watch) ::inotify_rm_watch(descriptor_, parentWatch_);
    parentWatch_ = watch;
}

// Keeps the folder watch on the folder at the path: drops the watch of a folder that left it and
// watches the one that took its place. True when the folder at the path is not the one watched before.
bool FolderMonitor::followPath() {
    watchParent();
    struct stat st;
    const bool present = ::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (folderWatch_ >= 0 && present && st.st_dev == device_ && st.st_ino == inode_) return false;
    const bool hadFolder = folderWatch_ >= 0;
    if (hadFolder) {
        // Its queued events still carry the old number; they are skipped as no longer ours.
        ::inotify_rm_watch(descriptor_, folderWatch_);
        folderWatch_ = -1;
    }
    const bool hasFolder = present && watchFolder();
    return hadFolder || hasFolder;
}

bool FolderMonitor::batchPending() const {
    return timer_ && timer_->isActive();
}

FolderMonitor::~FolderMonitor() {
    timer_->stop();
    QObject::disconnect(timer_.get(), nullptr, nullptr, nullptr);
    notifier_->setEnabled(false);
    QObject::disconnect(notifier_.get(), nullptr, nullptr, nullptr);
    // Closing the inotify descriptor drops both watches with it.
    ::close(descriptor_);
    if (released_) {
        *released_ = true;
        // The timer is still delivering the signal that led here; free it once that has returned.
        timer_.release()->deleteLater();
    }
}

void FolderMonitor::drain() {
    alignas(inotify_event) char buffer[16 * 1024];
    bool changed = false;
    bool inFolder = false;   // an event of the watched folder
    bool lookAgain = false;  // an event that may mean another folder (or none) is at the path
    for (;;) {
        const ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (count <= 0) {
            // An unreadable descriptor would wake us forever; stop listening and report what we had.
            notifier_->setEnabled(false);
            changed = true;
            break;
        }
        for (const char* at = buffer; at < buffer + count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            if (event->mask & IN_Q_OVERFLOW) {
                changed = true;  // events were lost, so anything may have changed
                lookAgain = true;
            } else if (event->wd == folderWatch_ && folderWatch_ >= 0) {
                inFolder = true;
                if (event->mask & leftMask) lookAgain = true;
            } else if (event->wd == parentWatch_ && parentWatch_ >= 0) {
                if ((event->len > 0 && std::string_view(event->name) == name_) || (event->mask & leftMask))
                    lookAgain = true;
            }
        }
    }
    // A folder can also leave its path without an event of its own (a folder above it moved), so every
    // batch from it is checked against the path too. Leaving is reported once; what happens to the
    // folder at its new place is not reported at all.
    if (inFolder || lookAgain) {
        const bool replaced = followPath();
        changed = changed || replaced || (inFolder && folderWatch_ >= 0);
    }
    // Never restarted while running: a file that keeps growing must still be reported every latency.
    if (changed && !timer_->isActive()) timer_->start();
}

void FolderMonitor::deliver() {
    bool released = false;
    // Put back the outer marker however the action ends; after a release, only tell the outer call.
    struct Scope {
        FolderMonitor* self;
        bool* outer;
        bool& released;
        ~Scope() {
            if (!released)
                self->released_ = outer;
            else if (outer)
                *outer = true;
        }
    } scope{this, released_, released};
    released_ = &released;
    // A copy, because the action may release this monitor and with it the stored action.
    const Notify notify = notify_;
    if (notify) notify();
}

}  // namespace tarnwick
