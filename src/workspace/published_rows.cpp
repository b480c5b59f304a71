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
    DuplicateGroups groups = table.groups ? std::move(*table.groups) : groupDuplicates(table.entries);
    qint64 total = 0;
    for (const Entry& e : table.entries) total += e.stamp.bytes;

    // 100,000 rows take long to free: everything the last rows held goes to a worker thread.
    discardLater(std::exchange(searchText_, std::move(table.text)));
    searchTextReady_ = searchText_.size() == table.entries.size();
    rowIndexReady_ = false;
    discardLater(std::exchange(rowIndex_, {}));
    discardLater(std::exchange(entries_, std::make_shared<const EntryList>(std::move(table.entries))));
    QFuture<std::vector<SearchText>> text;
    if (!searchTextReady_) {
        searchText_.clear();
        text = QtConcurrent::run(QThreadPool::globalInstance(),
                                 [entries = entries_] { return searchTexts(*entries); });
    }
    discardLater(std::exchange(pendingText_, std::move(text)));
    discardLater(std::exchange(duplicateSets_, std::move(groups.sets)));
    discardLater(std::exchange(duplicateIDs_, std::move(groups.ids)));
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

const std::vector<SearchText>& PublishedRows::searchText() const {
    if (!searchTextReady_) {
        // Made on a worker thread since the rows were published; the first search waits for the rest.
        searchText_ = pendingText_.isValid() ? pendingText_.takeResult() : searchTexts(entries());
        pendingText_ = {};
        searchTextReady_ = true;
    }
    return searchText_;
}

bool PublishedRows::matches(const SearchText& text, const QString& query) {
    return query.isEmpty() || containsIgnoringCase(text.name, query) ||
           containsIgnoringCase(text.host, query);
}

bool PublishedRows::inSection(const Entry& entry, Section section) const {
    if (section == Section::duplicates && !duplicateIDs_.contains(entry.url)) return false;
    if (section == Section::installers && entry.kind != Kind::installers) return false;
    return true;
}

namespace {

bool oldEnough(const Entry& entry, const std::optional<Instant>& arrivedBefore) {
    return !arrivedBefore || entry.arrived < *arrivedBefore;
}

}  // namespace

bool PublishedRows::matches(const Entry& entry, Section section, const QString& typed,
                            std::optional<Instant> arrivedBefore) const {
    if (!inSection(entry, section) || !oldEnough(entry, arrivedBefore)) return false;
    if (typed.isEmpty()) return true;
    const QString query = searchForm(typed);
    if (const auto row = rowOf(entry.url); row && entries()[*row] == entry)
        return matches(searchText()[*row], query);
    return matches(searchTexts({entry}).front(), query);
}

std::vector<int> PublishedRows::visibleRows(Section section, const QString& typed,
                                            std::optional<Instant> arrivedBefore) const {
    const QString query = searchForm(typed);
    const EntryList& rows = entries();
    std::vector<int> visible;
    visible.reserve(rows.size());
    const std::vector<SearchText>* text = nullptr;  // made only when a row of the section needs them
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!inSection(rows[i], section) || !oldEnough(rows[i], arrivedBefore)) continue;
        if (!query.isEmpty()) {
            if (!text) text = &searchText();
            if (!matches((*text)[i], query)) continue;
        }
        visible.push_back(static_cast<int>(i));
    }
    return visible;
}

PublishedRows::Totals PublishedRows::totals(Section section, std::optional<Instant> arrivedBefore) const {
    Totals totals;
    if (section == Section::duplicates) {
        // Counted over the groups: a file is in the section exactly when it is in one of them.
        for (const auto& group : duplicateSets_) {
            const std::size_t before = totals.files;
            for (const Entry& e : group) {
                if (!oldEnough(e, arrivedBefore)) continue;
                ++totals.files;
                totals.bytes += e.stamp.bytes;
            }
            if (totals.files > before) ++totals.groups;
        }
        return totals;
    }
    for (const Entry& e : entries()) {
        if (!inSection(e, section) || !oldEnough(e, arrivedBefore)) continue;
        ++totals.files;
        totals.bytes += e.stamp.bytes;
    }
    return totals;
}

}  // namespace tarnwick
