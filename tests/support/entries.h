// SPDX-License-Identifier: GPL-3.0-or-later
// Entries made up for tests: in memory from a few fields, or from a real file's stamp.
#pragma once

#include "records/entry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::test {

struct EntrySpec {
    std::string name;
    double arrived = 0;  // seconds since the reference date; rows list the newest first
    std::int64_t bytes = 1000;
    Kind kind = Kind::documents;
    std::vector<std::string> origins = {};
    std::optional<std::string> digest = std::nullopt;
};

inline FileUrl urlOf(const std::string& name, const std::string& folder = "/nowhere") {
    return FileUrl::fromPath(folder + "/" + name);
}

// A stamp with every field set to its own value, for an entry whose file need not exist.
inline Stamp exampleStamp() {
    return Stamp{.inode = 42,
                 .bytes = 1000,
                 .seconds = 1700000000,
                 .nanos = 5,
                 .changeSeconds = 1700000001,
                 .changeNanos = 6,
                 .device = 7,
                 .links = 1};
}

// An entry for a file that need not exist: only the fields the EntrySpec names are set.
inline Entry makeEntry(const EntrySpec& spec, const std::string& folder = "/nowhere") {
    Entry e;
    e.url = urlOf(spec.name, folder);
    e.stamp.bytes = spec.bytes;
    e.arrived.sinceReference = spec.arrived;
    e.kind = spec.kind;
    e.origins = spec.origins;
    e.digest = spec.digest;
    return e;
}

// Entries in the order given (callers give them newest first, as a scan would).
inline std::vector<Entry> makeEntries(const std::vector<EntrySpec>& specs, const std::string& folder = "/nowhere") {
    std::vector<Entry> entries;
    for (const EntrySpec& s : specs) entries.push_back(makeEntry(s, folder));
    return entries;
}

}  // namespace tarnwick::test
