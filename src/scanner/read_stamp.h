// SPDX-License-Identifier: GPL-3.0-or-later
// The one reading of a file's identity stamp, shared by the scanner, the library and the workspace.
#pragma once

#include "records/entry.h"
#include "records/file_url.h"

#include <optional>

namespace tarnwick {

// lstat of the path (a symbolic link is examined itself, never followed). Nothing when the call
// fails or the item is not a regular file.
std::optional<Stamp> readStamp(const FileUrl& url);

// The same reading of a name inside an open folder: what a following rename relative to that folder's
// descriptor will take, whatever happens to the folder's path meanwhile.
std::optional<Stamp> readStampAt(int directory, const char* name);

}  // namespace tarnwick
