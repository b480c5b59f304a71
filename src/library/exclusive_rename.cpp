#include "library/exclusive_rename.h"

#include "library/test_seams.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick {

int exclusiveRename(int oldDirFd, const char* oldName, int newDirFd, const char* newName) {
    auto call = testSeams::renameat2Call ? testSeams::renameat2Call : &::renameat2;
    if (call(oldDirFd, oldName, newDirFd, newName, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    // FUSE and network file systems refuse the flag. A hard link cannot replace an existing name
    // either, so link-then-unlink keeps the promise; a plain rename would not.
    if (::linkat(oldDirFd, oldName, newDirFd, newName, 0) != 0) return errno;
    if (::unlinkat(oldDirFd, oldName, 0) != 0) {
        int error = errno;
        ::unlinkat(newDirFd, newName, 0);
        return error;
    }
    return 0;
}

}  // namespace tarnwick
