// Where files came from according to the browsers' own download histories: the fallback for files
// that carry no recorded source in their attributes.
#pragma once

#include "records/file_url.h"
#include "records/instant.h"
#include "scanner/history_locations.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// One download as a history remembers it.
struct DownloadRecord {
    std::int64_t unixMicros = 0;         // when the browser started (or noted) the download
    std::vector<std::string> addresses;  // the download's own address first, then where it came from; raw

    bool operator==(const DownloadRecord&) const = default;
};

// The download records of the files of one folder, by path.
class DownloadSources {
public:
    void add(std::string path, DownloadRecord record);
    // The cleaned sources of the newest record for `path` that is not newer than the file's arrival
    // (allowing a minute for the browser noting the download after creating the file, and for arrival
    // times in whole seconds); empty when there is none.
    std::vector<std::string> sourcesFor(std::string_view path, Instant arrived) const;
    std::size_t size() const { return byPath_.size(); }

private:
    std::unordered_map<std::string, std::vector<DownloadRecord>> byPath_;
};

// Reads the download records of `histories` for the files directly inside `folder` that `wanted`
// accepts (given a file's path), each history from a private copy. Never fails: a missing, damaged
// or unreadable history contributes nothing. Ends early, with what it has, when `stop` is requested.
DownloadSources readDownloadSources(const std::vector<HistoryFile>& histories, const FileUrl& folder,
                                    const std::function<bool(std::string_view)>& wanted,
                                    std::stop_token stop = {});

}  // namespace tarnwick
