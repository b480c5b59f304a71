// SPDX-License-Identifier: GPL-3.0-or-later
// Where files came from according to the browsers' own download histories: the fallback for files
// that carry no recorded source in their attributes.
#pragma once

#include "records/file_url.h"
#include "records/instant.h"
#include "scanner/history_locations.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The names of a folder's files, for testing each of a history's many paths against them: a flat
// table probed with a cheap hash, so that a path that is not there costs about one memory access.
class FileNames {
public:
    explicit FileNames(const std::vector<std::string_view>& names);
    bool contains(std::string_view name) const;

private:
    static std::uint64_t hashOf(std::string_view name);
    // Per slot, the upper half of its name's hash (0: a free slot; a hash whose half is 0 counts as 1),
    // kept apart from the names so that a lookup that misses reads one small, dense table.
    std::vector<std::uint32_t> tags_;
    std::vector<std::string_view> names_;
    std::size_t mask_ = 0;
};

// The download records of the files of one folder, by path. All their text lives in one buffer and
// the records in one array, so that tens of thousands of them cost a few allocations to make and to
// free.
class DownloadSources {
public:
    // One finished download as a history remembers it: when the browser started (or noted) it, the
    // address its bytes came from (empty when the history has none), and the addresses that led
    // there, the one the user followed first (empty ones are left out).
    void add(std::string_view path, std::int64_t unixMicros, std::string_view own,
             std::initializer_list<std::string_view> before);
    // Takes over every record of `other`.
    void absorb(DownloadSources&& other);
    // Makes the records findable by path; needed after the last add or absorb, before sourcesFor.
    void index();
    // The sources, cleaned, of the newest record for `path` that is not newer than the file's arrival
    // (allowing a minute for the browser noting the download after creating the file, and for arrival
    // times in whole seconds; of records of the same moment, the one added last); empty when there is
    // none, and when the address the bytes came from is not one a user can use (a "blob:" or "data:"
    // address, one too long): a page or a redirect on the way is not where the file came from.
    std::vector<std::string> sourcesFor(std::string_view path, Instant arrived) const;
    bool empty() const { return records_.empty(); }
    std::size_t records() const { return records_.size(); }

private:
    struct Text {
        std::size_t offset = 0;
        std::size_t size = 0;
    };
    struct Record {
        Text path;
        std::int64_t unixMicros = 0;
        std::uint32_t firstAddress = 0;  // into addresses_: the download's own, then those before it
        std::uint32_t addressCount = 0;
        std::uint32_t older = 0;  // the next record of the same path plus one, 0 for none (made by index)
    };
    std::string_view textOf(Text text) const {
        return std::string_view(text_).substr(text.offset, text.size);
    }
    Text store(std::string_view text);
    // The slot of the path's newest record, or the free slot where it would go.
    std::size_t slotOf(std::string_view path) const;

    std::string text_;
    std::vector<Text> addresses_;
    std::vector<Record> records_;
    std::vector<std::uint32_t> slots_;  // open addressing: a record of each path plus one, 0 for free
};

// What reading the histories of one scan may cost at most, whatever they hold: a web page chooses the
// addresses and names a browser records, and a damaged or crafted database can make a query run for
// ever. Every text is cut to what cleaning can keep before it leaves SQLite.
struct HistoryBudget {
    std::chrono::milliseconds time{10'000};  // all histories together, copies included
    std::uint64_t rows = 1'000'000;          // rows the queries give, all histories together
    std::uint64_t textBytes = 64u << 20;     // text kept from the records, all histories together
};

// Reads the finished download records of `histories` for the files directly inside `folder` that are
// named in `wanted`. Each history is read in place without taking a lock; one that its browser writes
// meanwhile is read again from a private copy. Never fails: a missing, damaged or unreadable history
// contributes nothing, and neither does one that would overrun `budget` (those read before it keep
// theirs). Ends early, with what it has, when `stop` is requested.
DownloadSources readDownloadSources(const std::vector<HistoryFile>& histories, const FileUrl& folder,
                                    const FileNames& wanted, std::stop_token stop = {},
                                    const HistoryBudget& budget = {});

}  // namespace tarnwick
