// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/row_table.h"

#include "scanner/scan_folder.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

namespace {

struct Member {
    std::string_view digest;
    std::string key;
    std::size_t row;
};

struct Run {
    std::size_t begin, end;  // members[begin, end) share one digest
};

// Splits [0, count) into about as many slices as there are threads to run them.
std::vector<std::pair<std::size_t, std::size_t>> slices(std::size_t count) {
    const std::size_t parts = std::max<std::size_t>(1, std::min<std::size_t>(count / 256, 8));
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < parts; ++i) out.emplace_back(count * i / parts, count * (i + 1) / parts);
    return out;
}

}  // namespace

DuplicateGroups groupDuplicates(const EntryList& entries) {
    // The digests' first eight bytes, read as one number in their order, sort the files with a
    // digest without following a pointer per comparison (a million files hold a few hundred thousand
    // digests); files whose first bytes agree are then told apart by the whole digest.
    struct Keyed {
        std::uint64_t prefix;
        std::size_t row;
    };
    std::vector<Keyed> keyed;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].digest) continue;
        const std::string_view digest = *entries[i].digest;
        std::uint64_t prefix = 0;
        for (std::size_t b = 0; b < 8; ++b)
            prefix = prefix << 8 | (b < digest.size() ? static_cast<unsigned char>(digest[b]) : 0u);
        keyed.push_back({prefix, i});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.prefix < b.prefix; });
    // One flat list of the files that share their first bytes with another, sorted by digest:
    // groups are runs of it.
    std::vector<Member> members;
    for (std::size_t begin = 0; begin < keyed.size();) {
        std::size_t end = begin + 1;
        while (end < keyed.size() && keyed[end].prefix == keyed[begin].prefix) ++end;
        if (end - begin >= 2) {
            const std::size_t from = members.size();
            for (std::size_t k = begin; k < end; ++k) members.push_back({*entries[keyed[k].row].digest, {}, keyed[k].row});
            std::sort(members.begin() + static_cast<std::ptrdiff_t>(from), members.end(),
                      [](const Member& a, const Member& b) { return a.digest < b.digest; });
        }
        begin = end;
    }
    std::vector<Run> runs;
    for (std::size_t begin = 0; begin < members.size();) {
        std::size_t end = begin + 1;
        while (end < members.size() && members[end].digest == members[begin].digest) ++end;
        if (end - begin >= 2) runs.push_back({begin, end});
        begin = end;
    }

    // Composing names is allocation-bound work on thousands of small
    // strings: it is spread over worker threads (their own malloc arenas), slice by slice of the runs.
    const auto runSlices = slices(runs.size());
    QtConcurrent::blockingMap(runSlices, [&](const std::pair<std::size_t, std::size_t>& slice) {
        for (std::size_t r = slice.first; r < slice.second; ++r) {
            const Run run = runs[r];
            for (std::size_t m = run.begin; m < run.end; ++m)
                members[m].key = nameKey(entries[members[m].row].url.fileName());
            std::sort(members.begin() + static_cast<std::ptrdiff_t>(run.begin),
                      members.begin() + static_cast<std::ptrdiff_t>(run.end),
                      [](const Member& a, const Member& b) { return a.key < b.key; });
        }
    });
    std::sort(runs.begin(), runs.end(),
              [&](const Run& a, const Run& b) { return members[a.begin].key < members[b.begin].key; });

    DuplicateGroups groups;
    groups.groupOf.assign(entries.size(), -1);
    groups.sets.resize(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
        RowList& group = groups.sets[r];
        group.reserve(runs[r].end - runs[r].begin);
        for (std::size_t m = runs[r].begin; m < runs[r].end; ++m) {
            group.push_back(static_cast<int>(members[m].row));
            groups.groupOf[members[m].row] = static_cast<int>(r);
        }
    }
    return groups;
}

RowTable prepareRows(EntryList entries) {
    RowTable table;
    table.groups = groupDuplicates(entries);
    table.entries = std::move(entries);
    return table;
}

}  // namespace tarnwick
