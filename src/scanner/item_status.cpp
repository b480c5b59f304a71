// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/item_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <limits>

namespace tarnwick {

namespace {

std::optional<ItemStatus> statusOf(int directory, const char* path, int flags) {
    struct statx sx;
    if (::statx(directory, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return std::nullopt;
    if ((sx.stx_mode & S_IFMT) != S_IFREG) return std::nullopt;
    // Linux keeps no dataless flag, so nothing more rejects a regular file here.
    ItemStatus status;
    Stamp& stamp = status.stamp;
    // makedev gives the same number lstat reports as st_dev. The stored form keeps the device in
    // 32 bits; common device numbers fit, and every reader uses this one conversion.
    const dev_t device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    stamp.device = static_cast<std::int32_t>(static_cast<std::uint32_t>(device));
    stamp.inode = sx.stx_ino;
    stamp.bytes = static_cast<std::int64_t>(sx.stx_size);
    stamp.seconds = sx.stx_mtime.tv_sec;
    stamp.nanos = sx.stx_mtime.tv_nsec;
    stamp.changeSeconds = sx.stx_ctime.tv_sec;
    stamp.changeNanos = sx.stx_ctime.tv_nsec;
    stamp.links = static_cast<std::uint16_t>(
        std::min<std::uint32_t>(sx.stx_nlink, std::numeric_limits<std::uint16_t>::max()));
    // FUSE and some network file systems do not report a birth time; the mask says so.
    if (sx.stx_mask & STATX_BTIME)
        status.birth = Instant::fromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    return status;
}

}  // namespace

std::optional<ItemStatus> readItemStatus(const FileUrl& url) {
    // AT_NO_AUTOMOUNT keeps lstat's behaviour: an automount point is examined, never triggered.
    return statusOf(AT_FDCWD, url.path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

std::optional<ItemStatus> readItemStatusAt(int directory, const char* name) {
    return statusOf(directory, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

std::optional<ItemStatus> readOpenItemStatus(int descriptor) {
    return statusOf(descriptor, "", AT_EMPTY_PATH);
}

}  // namespace tarnwick
