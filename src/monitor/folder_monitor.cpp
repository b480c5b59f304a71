#include "monitor/folder_monitor.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace tarnwick {

namespace {

// Every change to an entry of the folder, and the folder itself going away or moving. IN_EXCL_UNLINK
// keeps files that were deleted while still open from reporting writes after they left the folder.
constexpr std::uint32_t folderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                     IN_ATTRIB | IN_MODIFY | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                     IN_EXCL_UNLINK;
// The parent tells us when something else takes the folder's name (or the name goes away).
constexpr std::uint32_t parentMask = IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_CREATE | IN_ONLYDIR;

struct SplitPath {
    std::string parent;
    std::string name;  // empty for the root, which has no parent to watch
};

SplitPath split(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    std::string name = path.substr(slash + 1);
    path.resize(slash);
    return {path.empty() ? std::string("/") : path, name};
}

}  // namespace

std::unique_ptr<FolderMonitor> FolderMonitor::create(const std::string& folder, Notify notify) {
    const int descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0) return nullptr;
    const int folderWatch = ::inotify_add_watch(descriptor, folder.c_str(), folderMask);
    if (folderWatch < 0) {
        ::close(descriptor);
        return nullptr;
    }
    SplitPath where = split(folder);
    // Without the parent (no permission, no watches left) the folder's own delete and move events
    // still report it going away, so monitoring goes on with the folder alone.
    int parentWatch = -1;
    if (!where.name.empty()) parentWatch = ::inotify_add_watch(descriptor, where.parent.c_str(), parentMask);
    if (parentWatch == folderWatch) parentWatch = -1;
    return std::unique_ptr<FolderMonitor>(
        new FolderMonitor(descriptor, folderWatch, parentWatch, std::move(where.name), std::move(notify)));
}

FolderMonitor::FolderMonitor(int descriptor, int folderWatch, int parentWatch, std::string name,
                             Notify notify)
    : descriptor_(descriptor),
      folderWatch_(folderWatch),
      parentWatch_(parentWatch),
      name_(std::move(name)),
      notify_(std::move(notify)),
      notifier_(std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read)),
      timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    timer_->setInterval(latency);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { deliver(); });
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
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
            } else if (event->wd == folderWatch_) {
                changed = true;
            } else if (event->wd == parentWatch_ && event->len > 0 &&
                       std::string_view(event->name) == name_) {
                changed = true;
            }
        }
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
