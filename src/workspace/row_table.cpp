#include "workspace/row_table.h"

#include "scanner/scan_folder.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tarnwick {

DuplicateGroups groupDuplicates(const EntryList& entries) {
    // One flat list sorted by digest, then by name within a digest: groups are runs of it. Names are
    // composed once each, and only for entries whose digest another entry shares.
    struct Member {
        std::string_view digest;
        std::string key;
        std::size_t row;
    };
    std::vector<Member> members;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].digest) members.push_back({*entries[i].digest, {}, i});
    }
    std::sort(members.begin(), members.end(),
              [](const Member& a, const Member& b) { return a.digest < b.digest; });

    struct Run {
        std::size_t begin, end;
    };
    std::vector<Run> runs;
    for (std::size_t begin = 0; begin < members.size();) {
        std::size_t end = begin + 1;
        while (end < members.size() && members[end].digest == members[begin].digest) ++end;
        if (end - begin >= 2) {
            for (std::size_t m = begin; m < end; ++m)
                members[m].key = nameKey(entries[members[m].row].url.fileName());
            std::sort(members.begin() + static_cast<std::ptrdiff_t>(begin),
                      members.begin() + static_cast<std::ptrdiff_t>(end),
                      [](const Member& a, const Member& b) { return a.key < b.key; });
            runs.push_back({begin, end});
        }
        begin = end;
    }
    std::sort(runs.begin(), runs.end(),
              [&](const Run& a, const Run& b) { return members[a.begin].key < members[b.begin].key; });

    DuplicateGroups groups;
    groups.sets.reserve(runs.size());
    std::size_t memberCount = 0;
    for (const Run& run : runs) memberCount += run.end - run.begin;
    groups.ids.reserve(memberCount);
    for (const Run& run : runs) {
        std::vector<Entry> group;
        group.reserve(run.end - run.begin);
        for (std::size_t m = run.begin; m < run.end; ++m) {
            group.push_back(entries[members[m].row]);
            groups.ids.insert(entries[members[m].row].url);
        }
        groups.sets.push_back(std::move(group));
    }
    return groups;
}

RowTable prepareRows(EntryList entries) {
    RowTable table;
    table.groups = groupDuplicates(entries);
    table.text = searchTexts(entries);
    table.entries = std::move(entries);
    return table;
}

}  // namespace tarnwick
