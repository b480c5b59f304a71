// SPDX-License-Identifier: GPL-3.0-or-later
// One process per library: the application holds this lock beside the library file for its whole
// life, so that two instances never write one journal at once.
#pragma once

#include <QString>

#include <memory>

namespace tarnwick {

class LibraryLock {
public:
    // Takes the lock file in `folder` (created if needed). Nothing when another process holds it;
    // throws std::system_error when the lock file cannot be made at all.
    static std::unique_ptr<LibraryLock> acquire(const QString& folder);
    ~LibraryLock();
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

private:
    explicit LibraryLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace tarnwick
