// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/library_lock.h"

#include "workspace/app_paths.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tarnwick {

// Opens the lock file, creating it with owner-only permissions if needed, and tries the flock
// without waiting. A lock held elsewhere yields nullptr; any other failure throws. The returned
// object owns the descriptor, and O_CLOEXEC keeps child processes from inheriting it.
std::unique_ptr<LibraryLock> LibraryLock::acquire(const QString& folder) {
    if (!QDir().mkpath(folder)) throw std::system_error(errno != 0 ? errno : EACCES, std::generic_category());
    const QByteArray path = QFile::encodeName(libraryLockFile(folder));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::system_error(errno, std::generic_category());
    // flock dies with the process, so a crash never leaves the library locked.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        // Only EWOULDBLOCK means another process holds the lock. The descriptor is closed before
        // either outcome, so a refused attempt keeps nothing open.
        if (error == EWOULDBLOCK) return nullptr;
        throw std::system_error(error, std::generic_category());
    }
    return std::unique_ptr<LibraryLock>(new LibraryLock(fd));
}

// Closing the only descriptor releases the flock.
LibraryLock::~LibraryLock() {
    ::close(fd_);
}

}  // namespace tarnwick
