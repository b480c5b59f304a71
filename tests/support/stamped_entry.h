// SPDX-License-Identifier: GPL-3.0-or-later
// An entry for a real file, stamped as a scan would stamp it.
#pragma once

#include "records/entry.h"
#include "scanner/read_stamp.h"

namespace tarnwick::test {

// The stamp is the file's own, or empty when there is no file at `url`.
inline Entry stampedEntry(const FileUrl& url, Kind kind = Kind::documents) {
    Entry entry;
    entry.url = url;
    entry.stamp = readStamp(url).value_or(Stamp{});
    entry.kind = kind;
    return entry;
}

}  // namespace tarnwick::test
