// SPDX-License-Identifier: GPL-3.0-or-later
// The one way this application renames a file: never replacing anything at the new name.
#pragma once

#include "records/entry.h"

namespace tarnwick {

// Renames oldName (relative to oldDirFd) to newName (relative to newDirFd; AT_FDCWD for full paths),
// failing with EEXIST when the new name is taken. Where the file system does not support the
// no-replace flag, a hard link to the new name followed by removal of the old one gives the same
// guarantee. Returns 0 on success, otherwise the errno value; the file is then where it was.
int exclusiveRename(int oldDirFd, const char* oldName, int newDirFd, const char* newName);

// The exclusive rename of a file the journal names: refused with ESTALE unless the name in oldDirFd
// still holds that file (identity match) just before the rename and the file that arrived at the new
// name has its device and inode just after. A different file that took the old name in between is
// renamed back where it was, so a restore never carries someone else's file into the inbox.
int exclusiveRenameOf(const Stamp& expected, int oldDirFd, const char* oldName, int newDirFd,
                      const char* newName);

// Makes finished renames durable: writes the entries of both folders to disk (once when they are the
// same folder), so that a journal record written afterwards never describes a rename that a power cut
// could still undo. Errors are not reported: the rename has happened either way.
void syncFolders(int firstDirFd, int secondDirFd);

}  // namespace tarnwick
