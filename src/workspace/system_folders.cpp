// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/system_folders.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tarnwick {

namespace {

// The kernel's own file systems, by the names mountinfo gives them.
constexpr std::array<std::string_view, 21> pseudoTypes{
    "proc",    "sysfs",       "devtmpfs",  "devpts", "cgroup",     "cgroup2",  "debugfs",
    "tracefs", "securityfs",  "configfs",  "bpf",    "pstore",     "efivarfs", "fusectl",
    "mqueue",  "binfmt_misc", "hugetlbfs", "autofs", "rpc_pipefs", "nsfs",     "selinuxfs",
};

// The same by their magic numbers, for when mountinfo cannot be read. devtmpfs reports tmpfs's.
constexpr std::array<unsigned long, 19> pseudoMagics{
    PROC_SUPER_MAGIC,
    SYSFS_MAGIC,
    DEVPTS_SUPER_MAGIC,
    CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC,
    DEBUGFS_MAGIC,
    TRACEFS_MAGIC,
    SECURITYFS_MAGIC,
    0x62656570 /* configfs */,
    BPF_FS_MAGIC,
    PSTOREFS_MAGIC,
    EFIVARFS_MAGIC,
    0x65735543 /* fusectl */,
    0x19800202 /* mqueue */,
    BINFMTFS_MAGIC,
    HUGETLBFS_MAGIC,
    AUTOFS_SUPER_MAGIC,
    NSFS_MAGIC,
    SELINUX_MAGIC,
};

// What /proc/self/mountinfo says of the mount holding device `device`: its mount point and type
// (the last such mount, the one on top). False when it cannot be read or has no such line.
bool mountOf(dev_t device, std::string& mountPoint, std::string& type) {
    std::FILE* info = std::fopen("/proc/self/mountinfo", "re");
    if (!info) return false;
    bool found = false;
    char* line = nullptr;
    std::size_t capacity = 0;
    // "36 35 98:0 /mnt1 /mnt/point rw,noatime master:1 - ext3 /dev/root rw,errors=continue"
    while (::getline(&line, &capacity, info) > 0) {
        unsigned major = 0, minor = 0;
        char point[4096], kind[256];
        if (std::sscanf(line, "%*d %*d %u:%u %*s %4095s", &major, &minor, point) != 3) continue;
        if (makedev(major, minor) != device) continue;
        const char* separator = std::strstr(line, " - ");
        if (!separator || std::sscanf(separator + 3, "%255s", kind) != 1) continue;
        mountPoint = point;
        type = kind;
        found = true;
    }
    std::free(line);
    std::fclose(info);
    return found;
}

}  // namespace

bool onPseudoFileSystem(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    std::string mountPoint, type;
    if (mountOf(st.st_dev, mountPoint, type))
        // A container's /dev is often a plain tmpfs: the place tells it apart.
        return mountPoint == "/dev" ||
               std::find(pseudoTypes.begin(), pseudoTypes.end(), type) != pseudoTypes.end();
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) return false;
    return std::find(pseudoMagics.begin(), pseudoMagics.end(), static_cast<unsigned long>(fs.f_type)) !=
           pseudoMagics.end();
}

}  // namespace tarnwick
