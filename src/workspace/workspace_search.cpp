// Sections and search: which rows the current section lists and which of them match the search text.
#include "workspace/workspace.h"

namespace tarnwick {

bool Workspace::matches(const Entry& entry) const {
    return rows_.matches(entry, section_, query_);
}

std::vector<int> Workspace::visibleRows() const {
    return rows_.visibleRows(section_, query_);
}

EntryRefs Workspace::visibleEntries() const {
    EntryRefs visible;
    const std::vector<int> shown = visibleRows();
    visible.reserve(shown.size());
    for (int row : shown) visible.push_back(std::cref(rows()[static_cast<std::size_t>(row)]));
    return visible;
}

}  // namespace tarnwick
