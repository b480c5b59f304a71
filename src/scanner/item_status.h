// SPDX-License-Identifier: GPL-3.0-or-later
// One status reading of a listed item: its stamp and, where the file system keeps one, its birth time.
// Shared by readStamp and readEntry so that both derive the stamp in exactly the same way.
#pragma once

#include "records/entry.h"
#include "records/file_url.h"
#include "records/instant.h"

#include <optional>

namespace tarnwick {

struct ItemStatus {
    Stamp stamp;
    std::optional<Instant> birth;
};

// One statx that never follows a final symbolic link. Nothing when the call fails or the item is not
// a regular file (directories, links, pipes, sockets and devices are examined, never opened).
std::optional<ItemStatus> readItemStatus(const FileUrl& url);

// The same reading of a name inside an open folder, relative to its descriptor.
std::optional<ItemStatus> readItemStatusAt(int directory, const char* name);

// The same reading of a file already open, through its descriptor.
std::optional<ItemStatus> readOpenItemStatus(int descriptor);

}  // namespace tarnwick
