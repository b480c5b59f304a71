// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/read_entry.h"

#include "scanner/eligibility.h"
#include "scanner/item_status.h"
#include "scanner/read_origins.h"

#include <utility>

namespace tarnwick {

namespace {

Instant arrivedFrom(const std::optional<Instant>& birth, const Stamp& stamp) {
    // Linux keeps no date of arrival in a folder; the birth time is the closest the file system
    // offers, and whole modification seconds stand in where it has none.
    return birth ? *birth : Instant::fromUnix(stamp.seconds, 0);
}

}  // namespace

Instant arrivedAt(const FileUrl& url, const Stamp& stamp) {
    const auto status = readItemStatus(url);
    return arrivedFrom(status ? status->birth : std::nullopt, stamp);
}

std::optional<Entry> readEntry(const FileUrl& url) {
    std::optional<Entry> entry = readEntryStatus(url);
    if (entry) entry->origins = readOrigins(entry->url);
    return entry;
}

std::optional<Entry> readEntryStatus(FileUrl url) {
    // A download in progress is recognised by name alone, without touching the file system.
    if (isPartialDownload(url)) return std::nullopt;
    // One status call gives eligibility, the stamp and the birth time together.
    auto status = readItemStatus(url);
    if (!status) return std::nullopt;
    Entry entry;
    entry.kind = classifyKind(url);
    entry.url = std::move(url);
    entry.stamp = status->stamp;
    entry.arrived = arrivedFrom(status->birth, status->stamp);
    return entry;
}

}  // namespace tarnwick
