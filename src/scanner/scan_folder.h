// SPDX-License-Identifier: GPL-3.0-or-later
// One scan of the connected folder: every eligible item read, what the last scan knew about
// unchanged files taken over, duplicates verified, the entries sorted as the inbox shows them.
#pragma once

#include "records/entry.h"
#include "records/file_url.h"
#include "scanner/history_locations.h"
#include "scanner/sample_keys.h"
#include "scanner/verify_duplicates.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick {

struct ScanResult {
    std::vector<Entry> entries;  // newest arrival first
    std::size_t skipped = 0;     // listed items that did not become entries
    // The sample key of every size candidate, for the next scan's previousSampleKeys.
    SampleKeys sampleKeys;
};

// The entries as read, before duplicates are verified: in the order the scan will give them, and
// without digests, since no file is known to match another yet.
using EntriesRead = std::function<void(std::vector<Entry> entries)>;

struct ScanOptions {
    // Whether files without a recorded source are looked up in the browsers' download histories. When
    // they are not, no origins are taken over from the previous entries either: a file's own
    // attributes give them afresh, and what only a history gave is forgotten.
    bool readHistories = true;
    // The histories to read; nothing means those of this user's browsers.
    std::optional<std::vector<HistoryFile>> histories;
    // Called once, when every item has been read and given its sources, if verifying the duplicates
    // may take long next to that: when the files average more than a mebibyte each (a folder of a
    // few large downloads). The list is copied for it, so for a folder of many small files, which
    // verify quickly, it is not.
    EntriesRead read;
    // The sample keys the last scan gave (ScanResult::sampleKeys), asked for once, right after the
    // previous entries; it may block and throw as PreviousEntries' call may. What it gives must stay
    // valid until the scan returns. A file whose path and whole stamp they hold is not read for its
    // sample again.
    std::function<const SampleKeys&()> previousSampleKeys;
};

// The entries of the last scan, at hand or still being loaded. The scan asks for them only once
// every item has been read, so a caller may read the folder and load its cache at the same time.
class PreviousEntries {
public:
    PreviousEntries() = default;  // none
    PreviousEntries(const std::vector<Entry>& entries) : at_(&entries) {}
    // `later` may block until the entries are there, and may throw (ScanCancelled, say) to end the
    // scan; what it gives must stay valid until the scan returns. The scan calls it once.
    explicit PreviousEntries(std::function<const std::vector<Entry>&()> later) : later_(std::move(later)) {}
    // `ready`, asked now and then from several of the scan's threads at once (so it must be safe
    // to call that way, an atomic flag say), tells without blocking whether `later` would give the
    // entries at once: from then on the scan uses them while it reads the items.
    PreviousEntries(std::function<const std::vector<Entry>&()> later, std::function<bool()> ready)
        : later_(std::move(later)), ready_(std::move(ready)) {}

    const std::vector<Entry>& get() const;
    // Whether get() would give the entries without waiting for them.
    bool atHand() const;

private:
    const std::vector<Entry>* at_ = nullptr;
    std::function<const std::vector<Entry>&()> later_;
    std::function<bool()> ready_;
};

// "Reading 1,204 items", the count in the user's locale with grouping.
QString readingText(std::size_t items);

// The fresh entry with what the previous entry of the same URL may still contribute: its origins
// when the file is the same (device, inode, size, modification time) and has none of its own now
// (unless `takeOrigins` is false), and its digest only when all eight stamp fields are equal. Changed
// in place.
void mergeInto(Entry& fresh, const Entry* previous, bool takeOrigins = true);

// True when `a` is shown before `b`: later arrival first; equal arrivals by file name, compared by
// Unicode code point after canonical composition (no locale rules, so "B.pdf" before "a.pdf").
// A name that is not valid UTF-8 has no code points: its raw bytes stand in for them, which keeps
// the order total and stable.
bool showsBefore(const Entry& a, const Entry& b);
// What file names are ordered by, here and wherever a list is shown in name order without locale
// rules: the bytes of the composed form, whose order is code point order (raw bytes for a name that
// is not UTF-8).
std::string nameKey(std::string_view name);

// An item whose whole stamp (the change time, which any change of an extended attribute moves,
// included) equals its previous entry's is not asked for its attributes again when the previous
// entries are at hand while the items are read: it takes its origins over as they were, exactly as
// it takes its digest over. (With readHistories off, every item's attributes are read.)
//
// Runs on the calling (background) thread; `progress` and `options.read` are called there too.
// Throws the platform's std::system_error when the folder cannot be listed or is gone by the end of
// the scan, and ScanCancelled when `stop` was requested; in both cases nothing of the scan is given.
// The download histories, when read, are read once, beside the reading of the items; a file whose
// attributes (or, unchanged, the previous scan) give no source takes the history's.
ScanResult scanFolder(const FileUrl& folder, const PreviousEntries& previous, const ScanProgress& progress,
                      std::stop_token stop = {}, const ScanOptions& options = {});
// The same for the items `listed` a moment before by listFolder(folder): a caller may list the folder
// while it still waits for something else (at a million items listing takes most of a second).
ScanResult scanFolder(const FileUrl& folder, std::vector<FileUrl> listed, const PreviousEntries& previous,
                      const ScanProgress& progress, std::stop_token stop = {}, const ScanOptions& options = {});

}  // namespace tarnwick
