#include "scanner/read_stamp.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>

namespace tarnwick {

std::optional<Stamp> readStamp(const FileUrl& url) {
    struct stat st;
    if (::lstat(url.path.c_str(), &st) != 0) return std::nullopt;
    if ((st.st_mode & S_IFMT) != S_IFREG) return std::nullopt;
    // Linux keeps no dataless flag, so nothing more rejects a regular file here.
    Stamp stamp;
    // The stored form keeps the device in 32 bits; common device numbers fit, and the same
    // conversion is used everywhere, so comparisons stay consistent.
    stamp.device = static_cast<std::int32_t>(static_cast<std::uint32_t>(st.st_dev));
    stamp.inode = st.st_ino;
    stamp.bytes = st.st_size;
    stamp.seconds = st.st_mtim.tv_sec;
    stamp.nanos = st.st_mtim.tv_nsec;
    stamp.changeSeconds = st.st_ctim.tv_sec;
    stamp.changeNanos = st.st_ctim.tv_nsec;
    stamp.links = static_cast<std::uint16_t>(
        std::min<nlink_t>(st.st_nlink, std::numeric_limits<std::uint16_t>::max()));
    return stamp;
}

}  // namespace tarnwick
