// The folder's entries as the workspace publishes them, with what it derives from them: the groups
// of identical content and the texts the search compares. Deriving is plain work on values, so a scan
// does it on its own thread and the GUI thread only moves the result into place.
#pragma once

#include "records/entry.h"
#include "workspace/search_text.h"

#include <optional>
#include <unordered_set>
#include <vector>

namespace tarnwick {

using EntryList = std::vector<Entry>;
using DuplicateSets = std::vector<std::vector<Entry>>;
using UrlSet = std::unordered_set<FileUrl>;

struct DuplicateGroups {
    DuplicateSets sets;  // groups ascending by their first member's name, members by name
    UrlSet ids;          // every member of every group
};

// Entries with a digest, grouped by it; groups of two or more.
DuplicateGroups groupDuplicates(const EntryList& entries);

struct RowTable {
    EntryList entries;
    std::optional<DuplicateGroups> groups;  // made by whoever has the time
    std::vector<SearchText> text;           // one per entry, or empty when not made yet
};

// What showing the rows needs, for a worker thread to make: the entries and their groups. The search
// texts (a URL parse per entry for its source host) are left to be made in the background once the
// rows are on screen, so they never hold up the first rows of a scan or a relaunch.
RowTable prepareRows(EntryList entries);

}  // namespace tarnwick
