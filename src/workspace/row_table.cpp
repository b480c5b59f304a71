#include "workspace/row_table.h"

#include "scanner/scan_folder.h"

#include <QtConcurrent/QtConcurrentRun>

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

    // The members' URLs are gathered on another thread while this one copies the members: both are
    // allocation-bound, and 100,000 rows are published within a frame or two only this way.
    QFuture<UrlSet> ids = QtConcurrent::run([&members, &runs, &entries] {
        UrlSet urls;
        std::size_t count = 0;
        for (const Run& run : runs) count += run.end - run.begin;
        urls.reserve(count);
        for (const Run& run : runs) {
            for (std::size_t m = run.begin; m < run.end; ++m) urls.insert(entries[members[m].row].url);
        }
        return urls;
    });
    DuplicateGroups groups;
    groups.sets.reserve(runs.size());
    for (const Run& run : runs) {
        std::vector<Entry> group;
        group.reserve(run.end - run.begin);
        for (std::size_t m = run.begin; m < run.end; ++m) group.push_back(entries[members[m].row]);
        groups.sets.push_back(std::move(group));
    }
    groups.ids = ids.takeResult();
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
