// Sections and search: which rows the current section lists and which of them match the search text.
#include "workspace/workspace.h"

#include "workspace/extra_copies.h"

namespace tarnwick {

bool Workspace::matches(const Entry& entry) const {
    return rows_.matches(entry, section_, query_, arrivedBefore_);
}

std::vector<int> Workspace::visibleRows() const {
    return rows_.visibleRows(section_, query_, arrivedBefore_);
}

EntryRefs Workspace::visibleEntries() const {
    EntryRefs visible;
    const std::vector<int> shown = visibleRows();
    visible.reserve(shown.size());
    for (int row : shown) visible.push_back(std::cref(rows()[static_cast<std::size_t>(row)]));
    return visible;
}

void Workspace::selectExtraCopies() {
    if (section_ != Section::duplicates) return;
    // Every member of a group is in the duplicates section: the search and the age filter decide.
    ExtraCopies made = extraCopies(duplicateSets(), [this](const Entry& e) {
        return rows_.matches(e, Section::inbox, query_, arrivedBefore_);
    });
    // The new selection replaces the last one's marks together with it.
    keepers_.clear();
    setSelection(std::move(made.selection));
    assign(keepers_, std::move(made.keepers), &Workspace::keepersChanged);
}

}  // namespace tarnwick
