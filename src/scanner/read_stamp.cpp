// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/read_stamp.h"

#include "scanner/item_status.h"

namespace tarnwick {

// Keeps only the stamp of the status; nothing when readItemStatus gives none.
std::optional<Stamp> readStamp(const FileUrl& url) {
    if (auto status = readItemStatus(url)) return status->stamp;
    return std::nullopt;
}

// Likewise through readItemStatusAt, relative to the folder descriptor.
std::optional<Stamp> readStampAt(int directory, const char* name) {
    if (auto status = readItemStatusAt(directory, name)) return status->stamp;
    return std::nullopt;
}

}  // namespace tarnwick
