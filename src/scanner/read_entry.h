// SPDX-License-Identifier: GPL-3.0-or-later
// The per-item step of a scan: one listed item in, one fresh entry (without digest) out.
#pragma once

#include "records/entry.h"
#include "records/file_url.h"

#include <optional>

namespace tarnwick {

// Nothing when the item is not eligible. Keeps no state between calls; safe from many threads.
std::optional<Entry> readEntry(const FileUrl& url);
// readEntry without the recorded sources (origins left empty): the status call alone, for a caller
// that may know the sources of an unchanged file already. readOrigins gives the rest. The URL is
// taken by value so that a caller done with it can move it into the entry.
std::optional<Entry> readEntryStatus(FileUrl url);

// When the file arrived: birth time where the file system reports it, else whole modification seconds.
Instant arrivedAt(const FileUrl& url, const Stamp& stamp);

}  // namespace tarnwick
