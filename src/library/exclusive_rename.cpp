// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/exclusive_rename.h"

#include "library/test_seams.h"
#include "scanner/read_stamp.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick {

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int syncFolder(int dirFd) {
    return testSeams::syncCall ? testSeams::syncCall(dirFd) : ::fsync(dirFd);
}

}  // namespace

int exclusiveRename(int oldDirFd, const char* oldName, int newDirFd, const char* newName) {
    auto call = testSeams::renameat2Call ? testSeams::renameat2Call : &::renameat2;
    if (call(oldDirFd, oldName, newDirFd, newName, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    // FUSE and network file systems refuse the flag. A hard link cannot replace an existing name
    // either, so link-then-unlink keeps the promise; a plain rename would not.
    if (::linkat(oldDirFd, oldName, newDirFd, newName, 0) != 0) return errno;
    if (testSeams::afterLink) testSeams::afterLink();
    // Another program may have renamed its own file onto the old name since the link (a browser
    // finishing a download): the old name is removed only while it still names the file that was
    // linked. If it names another file, ours already lives only at the new name, so the move is done.
    // What remains is the short window between this check and the unlink, which no call on these
    // file systems closes.
    struct stat linked, old;
    if (::fstatat(newDirFd, newName, &linked, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (::fstatat(oldDirFd, oldName, &old, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(old, linked)) return 0;
    if (::unlinkat(oldDirFd, oldName, 0) != 0) {
        int error = errno;
        ::unlinkat(newDirFd, newName, 0);
        return error;
    }
    return 0;
}

int exclusiveRenameOf(const Stamp& expected, int oldDirFd, const char* oldName, int newDirFd,
                      const char* newName) {
    const auto before = readStampAt(oldDirFd, oldName);
    if (!before || !before->identityMatches(expected)) return ESTALE;
    if (testSeams::beforeCheckedRename) testSeams::beforeCheckedRename();
    if (int error = exclusiveRename(oldDirFd, oldName, newDirFd, newName); error != 0) return error;
    const auto after = readStampAt(newDirFd, newName);
    if (after && after->device == expected.device && after->inode == expected.inode) return 0;
    exclusiveRename(newDirFd, newName, oldDirFd, oldName);
    return ESTALE;
}

void syncFolders(int firstDirFd, int secondDirFd) {
    syncFolder(firstDirFd);
    struct stat first, second;
    if (::fstat(firstDirFd, &first) == 0 && ::fstat(secondDirFd, &second) == 0 && sameFile(first, second))
        return;
    syncFolder(secondDirFd);
}

}  // namespace tarnwick
