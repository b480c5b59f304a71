// SPDX-License-Identifier: GPL-3.0-or-later
// The folder's entries as the workspace publishes them, with what it derives from them: the groups
// of identical content and the texts the search compares. Deriving is plain work on values, so a scan
// does it on its own thread and the GUI thread only moves the result into place.
#pragma once

#include "records/entry.h"
#include "workspace/search_text.h"

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace tarnwick {

using EntryList = std::vector<Entry>;
using UrlSet = std::unordered_set<FileUrl>;
// Places of rows in one publication's entries. Within one publication a place is a file's identity:
// the selection, the keepers and the groups are all lists of places, ascending unless said otherwise.
using RowList = std::vector<int>;
// The groups of identical content, as places of their members.
using DuplicateSets = std::vector<RowList>;

struct DuplicateGroups {
    DuplicateSets sets;        // groups ascending by their first member's name, members by name
    std::vector<int> groupOf;  // per entry, its group's index in sets; -1 for a file in none
};

// Entries with a digest, grouped by it; groups of two or more.
DuplicateGroups groupDuplicates(const EntryList& entries);

struct RowTable {
    EntryList entries;
    // Or entries held elsewhere too (a relaunch's cached list, which its scan reads as well): shown
    // as they are, without a copy. `entries` is then empty.
    std::shared_ptr<const EntryList> shared;
    std::optional<DuplicateGroups> groups;  // made by whoever has the time
    SearchTexts text;                       // one per entry, or empty when not made yet
};

// What showing the rows needs, for a worker thread to make: the entries and their groups. The search
// texts (a URL parse per entry for its source host) are left to be made in the background once the
// rows are on screen, so they never hold up the first rows of a scan or a relaunch.
RowTable prepareRows(EntryList entries);

}  // namespace tarnwick
