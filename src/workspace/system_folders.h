// SPDX-License-Identifier: GPL-3.0-or-later
// Folders that hold no files of the user's: the kernel's and the devices' views of the running system.
#pragma once

#include <string>

namespace tarnwick {

// True when the open folder `fd` lies on a pseudo file system (proc, sysfs, the device folder, cgroups,
// debugfs and their kin), whose zero-byte "files" describe the system and change as they are read.
// A memory file system such as /tmp or /dev/shm is a real one.
bool onPseudoFileSystem(int fd);

}  // namespace tarnwick
