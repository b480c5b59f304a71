// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/published_rows.h"

#include "workspace/job_threads.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace tarnwick {

PublishedRows::PublishedRows() : entries_(std::make_shared<const EntryList>()) {}

PublishedRows::~PublishedRows() {
    pendingText_.waitForFinished();
}

void PublishedRows::replace(RowTable table) {
    std::shared_ptr<const EntryList> entries =
        table.shared ? std::move(table.shared) : std::make_shared<const EntryList>(std::move(table.entries));
    DuplicateGroups groups = table.groups ? std::move(*table.groups) : groupDuplicates(*entries);
    // Rows shown before their groups are known come with no groups at all.
    if (groups.groupOf.size() != entries->size()) groups.groupOf.assign(entries->size(), -1);
    qint64 total = 0;
    for (const Entry& e : *entries) total += e.stamp.bytes;

    // 100,000 rows take long to free: everything the last rows held goes to a worker thread.
    discardLater(std::exchange(searchText_, std::move(table.text)));
    searchTextReady_ = searchText_.size() == entries->size();
    rowIndexReady_ = false;
    discardLater(std::exchange(rowIndex_, {}));
    discardLater(std::exchange(entries_, std::move(entries)));
    QFuture<SearchTexts> text;
    if (!searchTextReady_) {
        searchText_ = SearchTexts();
        text = QtConcurrent::run(QThreadPool::globalInstance(),
                                 [entries = entries_] { return searchTexts(*entries); });
    }
    discardLater(std::exchange(pendingText_, std::move(text)));
    duplicateFiles_ = 0;
    for (const RowList& group : groups.sets) duplicateFiles_ += group.size();
    discardLater(std::exchange(duplicateSets_, std::move(groups.sets)));
    discardLater(std::exchange(groupOf_, std::move(groups.groupOf)));
    totalBytes_ = total;
}

std::optional<std::size_t> PublishedRows::rowOf(const FileUrl& url) const {
    if (!rowIndexReady_) {
        const EntryList& rows = entries();
        rowIndex_.clear();
        rowIndex_.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) rowIndex_.emplace(rows[i].url.path, i);
        rowIndexReady_ = true;
    }
    const auto found = rowIndex_.find(url.path);
    if (found == rowIndex_.end()) return std::nullopt;
    return found->second;
}

const SearchTexts& PublishedRows::searchText() const {
    if (!searchTextReady_) {
        // Made on a worker thread since the rows were published; the first search waits for the rest.
        searchText_ = pendingText_.isValid() ? pendingText_.takeResult() : searchTexts(entries());
        pendingText_ = {};
        searchTextReady_ = true;
    }
    return searchText_;
}

int PublishedRows::groupOf(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < groupOf_.size() ? groupOf_[static_cast<std::size_t>(row)]
                                                                      : -1;
}

bool PublishedRows::inSection(std::size_t row, Section section) const {
    if (section == Section::duplicates && groupOf_[row] < 0) return false;
    if (section == Section::installers && entries()[row].kind != Kind::installers) return false;
    return true;
}

namespace {

bool oldEnough(const Entry& entry, const std::optional<Instant>& arrivedBefore) {
    return !arrivedBefore || entry.arrived < *arrivedBefore;
}

}  // namespace

RowView PublishedRows::view(const RowFilter& filter) const {
    const EntryList& rows = entries();
    RowView view;
    view.shown.assign(rows.size(), 0);
    if (filter.section == Section::activity) {
        view.groups.resize(duplicateSets_.size());
        return view;
    }
    view.visible.reserve(rows.size());
    const SearchTexts* text = nullptr;  // made only when a row of the section needs them
    const bool byRule = filter.section == Section::rules;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (byRule) {
            if (!filter.ruleTakes || i >= filter.ruleTakes->size() || !(*filter.ruleTakes)[i]) continue;
        } else if (!inSection(i, filter.section) || !oldEnough(rows[i], filter.arrivedBefore)) {
            continue;
        }
        if (!filter.query.isEmpty()) {
            if (!text) text = &searchText();
            // The search rule: the file name or the source host contains the query, ignoring letter
            // case and nothing else.
            if (!text->matches(i, rows[i], filter.query)) continue;
        }
        view.shown[i] = 1;
        view.visible.push_back(static_cast<int>(i));
    }
    // Every group member belongs to the duplicates section: there the search and the age line decide
    // which members a group shows. Elsewhere the groups show what the section shows of them.
    view.groups.resize(duplicateSets_.size());
    for (std::size_t g = 0; g < duplicateSets_.size(); ++g) {
        for (int row : duplicateSets_[g]) {
            if (view.shown[static_cast<std::size_t>(row)]) view.groups[g].push_back(row);
        }
    }
    return view;
}

PublishedRows::Totals PublishedRows::totals(Section section, std::optional<Instant> arrivedBefore) const {
    Totals totals;
    const EntryList& rows = entries();
    if (section == Section::duplicates) {
        // Counted over the groups: a file is in the section exactly when it is in one of them.
        for (const RowList& group : duplicateSets_) {
            const std::size_t before = totals.files;
            for (int row : group) {
                const Entry& e = rows[static_cast<std::size_t>(row)];
                if (!oldEnough(e, arrivedBefore)) continue;
                ++totals.files;
                totals.bytes += e.stamp.bytes;
            }
            if (totals.files > before) ++totals.groups;
        }
        return totals;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!inSection(i, section) || !oldEnough(rows[i], arrivedBefore)) continue;
        ++totals.files;
        totals.bytes += rows[i].stamp.bytes;
    }
    return totals;
}

}  // namespace tarnwick
