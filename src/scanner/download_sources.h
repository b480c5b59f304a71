// Where files came from according to the browsers' own download histories: the fallback for files
// that carry no recorded source in their attributes.
#pragma once

#include "records/file_url.h"
#include "records/instant.h"
#include "scanner/history_locations.h"

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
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

// The download records of the files of one folder, by path.
class DownloadSources {
public:
    // One download as a history remembers it: when the browser started (or noted) it, and the
    // addresses as recorded, the download's own first, then where it came from.
    void add(std::string path, std::int64_t unixMicros, const std::vector<std::string>& addresses);
    // The sources, cleaned, of the newest record for `path` that is not newer than the file's arrival
    // (allowing a minute for the browser noting the download after creating the file, and for arrival
    // times in whole seconds); empty when there is none.
    std::vector<std::string> sourcesFor(const std::string& path, Instant arrived) const;
    std::size_t size() const { return byPath_.size(); }
    // Takes over every record of `other`.
    void absorb(DownloadSources&& other);

private:
    struct DownloadRecord {
        std::int64_t unixMicros = 0;
        std::vector<std::string> addresses;  // as recorded
    };
    std::unordered_map<std::string, std::vector<DownloadRecord>> byPath_;
};

// Reads the download records of `histories` for the files directly inside `folder` that are named in
// `wanted`. Each history is read in place without taking a lock; one that its
// browser writes meanwhile is read again from a private copy. Never fails: a missing, damaged or
// unreadable history contributes nothing. Ends early, with what it has, when `stop` is requested.
DownloadSources readDownloadSources(const std::vector<HistoryFile>& histories, const FileUrl& folder,
                                    const FileNames& wanted, std::stop_token stop = {});

}  // namespace tarnwick
