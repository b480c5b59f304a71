// SPDX-License-Identifier: GPL-3.0-or-later
// The rows the workspace publishes, with everything derived from them that the views read: duplicate
// groups, the total size, and the indexes made only when first asked for (each row's position by URL,
// the texts the search compares). One owner, so that all of it is replaced together.
#pragma once

#include "records/entry.h"
#include "records/file_url.h"
#include "records/instant.h"
#include "workspace/row_table.h"
#include "workspace/search_text.h"
#include "workspace/section.h"

#include <QFuture>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick {

// Which rows the list shows: made anew whenever the section, the search or the age line changes, so
// that every reader of one view (the list, Select Extra Copies, the selection) agrees on it.
struct RowFilter {
    Section section = Section::inbox;
    QString query;                         // already in searchForm; empty matches every row
    std::optional<Instant> arrivedBefore;  // the age filter's line; nothing for any age
    // In the rules section: per row, 1 when the previewed rule takes it. The section shows exactly
    // those; the age line does not apply there (a rule has its own).
    std::shared_ptr<const std::vector<char>> ruleTakes;

    bool operator==(const RowFilter&) const = default;
};

// What one filter shows of one publication, found in one pass over the rows.
struct RowView {
    RowList visible;                // places of the shown rows, in row order
    std::vector<RowList> groups;    // per duplicate group, its shown members in group order
    std::vector<char> shown;        // per row: 1 when shown

    bool isShown(int row) const {
        return row >= 0 && static_cast<std::size_t>(row) < shown.size() && shown[static_cast<std::size_t>(row)];
    }
};

class PublishedRows {
public:
    PublishedRows();
    // Waits for the search texts being made on a worker thread.
    ~PublishedRows();
    PublishedRows(const PublishedRows&) = delete;
    PublishedRows& operator=(const PublishedRows&) = delete;

    const EntryList& entries() const { return *entries_; }
    // The same entries, for a worker thread to read while newer rows may replace these.
    std::shared_ptr<const EntryList> sharedEntries() const { return entries_; }
    const DuplicateSets& duplicateSets() const { return duplicateSets_; }
    // The index in duplicateSets() of the row's group; -1 for a row in none.
    int groupOf(int row) const;
    // How many rows are in a duplicate group.
    std::size_t duplicateFiles() const { return duplicateFiles_; }
    qint64 totalBytes() const { return totalBytes_; }

    // Takes the table's entries as the rows, grouping them and making their search texts (on a worker
    // thread) when the table comes without. Whatever held the last rows is freed on worker threads.
    void replace(RowTable table);

    // The position in entries() of the row with this URL: the one conversion from a file's address to
    // its identity in these rows.
    std::optional<std::size_t> rowOf(const FileUrl& url) const;

    // What the filter shows of these rows.
    RowView view(const RowFilter& filter) const;

    // What the age filter leaves of a section, the search aside: the hero's figures.
    struct Totals {
        std::size_t files = 0;
        qint64 bytes = 0;
        std::size_t groups = 0;  // duplicate groups with a file left
    };
    Totals totals(Section section, std::optional<Instant> arrivedBefore) const;

private:
    bool inSection(std::size_t row, Section section) const;
    const SearchTexts& searchText() const;

    // Shared with the worker thread that makes the search texts.
    std::shared_ptr<const EntryList> entries_;
    DuplicateSets duplicateSets_;
    std::vector<int> groupOf_;
    std::size_t duplicateFiles_ = 0;
    qint64 totalBytes_ = 0;

    // The rows' file names and source hosts as the search compares them.
    mutable SearchTexts searchText_;
    mutable bool searchTextReady_ = false;
    mutable QFuture<SearchTexts> pendingText_;  // being made for the current rows
    mutable std::unordered_map<std::string_view, std::size_t> rowIndex_;  // path -> position
    mutable bool rowIndexReady_ = false;
};

}  // namespace tarnwick
