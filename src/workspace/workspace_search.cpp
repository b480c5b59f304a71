// Sections and search: which rows each section lists and which of them match the search text.
#include "workspace/workspace.h"

namespace tarnwick {

void Workspace::ensureSearchText() const {
    if (searchTextReady_) return;
    // Made on a worker thread since the rows were published; the first search waits for the rest.
    searchText_ = pendingText_.isValid() ? pendingText_.takeResult() : searchTexts(rows());
    pendingText_ = {};
    searchTextReady_ = true;
}

std::optional<std::size_t> Workspace::rowIndex(const FileUrl& url) const {
    if (!rowIndexReady_) {
        rowIndex_.clear();
        rowIndex_.reserve(rows().size());
        for (std::size_t i = 0; i < rows().size(); ++i) rowIndex_.emplace(rows()[i].url.path, i);
        rowIndexReady_ = true;
    }
    const auto found = rowIndex_.find(url.path);
    if (found == rowIndex_.end()) return std::nullopt;
    return found->second;
}

bool Workspace::inSection(const Entry& entry) const {
    if (section_ == Section::duplicates && !duplicateIDs_.contains(entry.url)) return false;
    if (section_ == Section::installers && entry.kind != Kind::installers) return false;
    return true;
}

bool Workspace::matchesQuery(const SearchText& text) const {
    return containsIgnoringCase(text.name, query_) || containsIgnoringCase(text.host, query_);
}

bool Workspace::matchesRow(std::size_t row) const {
    if (!inSection(rows()[row])) return false;
    if (query_.isEmpty()) return true;
    ensureSearchText();
    return matchesQuery(searchText_[row]);
}

bool Workspace::matches(const Entry& entry) const {
    if (!inSection(entry)) return false;
    if (query_.isEmpty()) return true;
    if (const auto row = rowIndex(entry.url); row && rows()[*row] == entry) {
        ensureSearchText();
        return matchesQuery(searchText_[*row]);
    }
    return matchesQuery(searchTexts({entry}).front());
}

std::vector<int> Workspace::visibleRows() const {
    std::vector<int> visible;
    visible.reserve(rows().size());
    for (std::size_t i = 0; i < rows().size(); ++i) {
        if (matchesRow(i)) visible.push_back(static_cast<int>(i));
    }
    return visible;
}

EntryRefs Workspace::visibleEntries() const {
    EntryRefs visible;
    const std::vector<int> shown = visibleRows();
    visible.reserve(shown.size());
    for (int row : shown) visible.push_back(std::cref(rows()[static_cast<std::size_t>(row)]));
    return visible;
}

}  // namespace tarnwick
