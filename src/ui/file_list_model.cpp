/*
 * Presents the workspace's files to a list view. Outside the duplicates section it is a flat list
 * of the visible rows, in workspace order or by name; in the duplicates section it lists each
 * duplicate set as a header followed by its members that match the query, and the activity section
 * gets no items. Each item is a (group, index) pair: group -1 means index is a workspace row, and
 * index -1 marks a header. The workspace's and view's signals clear the caches they make stale and
 * call rebuild, which resets the model. The name order with its collation keys, the sets' search
 * texts and two path indexes are built lazily behind ready flags.
 */
#include "ui/file_list_model.h"

#include "ui/display_text.h"
#include "ui/view_state.h"
#include "workspace/display_name.h"
#include "workspace/search_text.h"
#include "workspace/workspace.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace tarnwick {

namespace {

// The order a file manager lists names in: case-insensitive, runs of digits by their value. The C
// locale names no language and Qt's collator then compares code points, so it takes the root rules.
QCollator nameCollator() {
    // Under the C locale the collator would compare code points, so US English is used to get the
    // root collation rules.
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

}  // namespace

FileListModel::FileListModel(Workspace& w, ViewState& view, QObject* parent)
    : QAbstractListModel(parent), w_(w), view_(view) {
    // The name order and the path-to-row index both depend on the rows, so both are cleared before
    // the rebuild.
    connect(&w_, &Workspace::rowsChanged, this, [this] {
        nameOrderReady_ = false;
        rowIndexReady_ = false;
        rebuild();
    });
    // Only the duplicates section shows groups, so elsewhere the stale search texts are just
    // marked for rebuilding.
    connect(&w_, &Workspace::duplicateSetsChanged, this, [this] {
        groupTextsReady_ = false;
        if (w_.section() == Section::duplicates) rebuild();
    });
    connect(&w_, &Workspace::duplicateIDsChanged, this, [this] {
        // The duplicates section lists exactly these files; elsewhere only the rows' marks change.
        if (w_.section() == Section::duplicates) {
            rebuild();
        } else if (!items_.empty()) {
            // The list's contents stay the same, so one dataChanged over every row for
            // DuplicateRole replaces a reset.
            emit dataChanged(index(0), index(rowCount() - 1), {DuplicateRole});
        }
    });
    connect(&w_, &Workspace::queryChanged, this, &FileListModel::rebuild);
    connect(&w_, &Workspace::sectionChanged, this, &FileListModel::rebuild);
    // The duplicates section keeps set order and ignores name sorting.
    connect(&view_, &ViewState::sortNameChanged, this, [this] {
        if (w_.section() != Section::duplicates) rebuild();
    });
    rebuild();
}

FileListModel::~FileListModel() = default;

// Positions change on every rebuild, so the url-to-item index is cleared. visibleRow_ marks the
// workspace's visible rows by row number for buildFlat and isVisible; it is filled even in the
// activity section, which gets no items.
void FileListModel::rebuild() {
    beginResetModel();
    items_.clear();
    itemIndexReady_ = false;
    const std::vector<int> visible = w_.visibleRows();
    hasVisible_ = !visible.empty();
    visibleRow_.assign(w_.rows().size(), false);
    for (int row : visible) visibleRow_[static_cast<std::size_t>(row)] = true;
    if (w_.section() == Section::duplicates) {
        buildGrouped();
    } else if (w_.section() != Section::activity) {
        buildFlat(visible);
    }
    endResetModel();
    emit rebuilt();
}

// With name sorting, the order over all rows is walked and filtered by the visible mask. That
// order is cached, so a change of query or section does not sort again.
void FileListModel::buildFlat(const std::vector<int>& visible) {
    items_.reserve(visible.size());
    if (!view_.sortName()) {
        for (int row : visible) items_.push_back({-1, row});
        return;
    }
    for (int row : nameOrder()) {
        if (visibleRow_[static_cast<std::size_t>(row)]) items_.push_back({-1, row});
    }
}

// A header is pushed only when a set's first matching member is found, so a set with no match gets
// no header. Headers keep the set's own number (g + 1), even when earlier sets are hidden.
void FileListModel::buildGrouped() {
    const DuplicateSets& sets = w_.duplicateSets();
    const auto& texts = groupTexts();
    const QString& query = w_.query();
    for (std::size_t g = 0; g < sets.size(); ++g) {
        const std::size_t header = items_.size();
        for (std::size_t m = 0; m < sets[g].size(); ++m) {
            const SearchText& text = texts[g][m];
            if (query.isEmpty() || containsIgnoringCase(text.name, query) ||
                containsIgnoringCase(text.host, query)) {
                if (items_.size() == header) items_.push_back({static_cast<int>(g), -1});
                items_.push_back({static_cast<int>(g), static_cast<int>(m)});
            }
        }
    }
}

const std::vector<int>& FileListModel::nameOrder() const {
    if (nameOrderReady_) return nameOrder_;
    const EntryList& rows = w_.rows();
    const std::size_t n = rows.size();
    std::vector<std::size_t> pathHashes(n);
    // Each row's path is hashed once. A stored key is reused only when device, inode and path hash
    // all match, so one inode seen under a new path gets a new key.
    for (std::size_t i = 0; i < n; ++i) pathHashes[i] = std::hash<std::string>{}(rows[i].url.path);
    const auto same = [&](const KeyedName& k, std::size_t row) {
        return k.device == rows[row].stamp.device && k.inode == rows[row].stamp.inode &&
               k.pathHash == pathHashes[row];
    };

    // A rescan that found the same files in the same order keeps the order it had.
    bool unchanged = n == keyed_.size() && nameOrder_.size() == n;
    // Equal lengths and a match at every position mean the old order still fits the new rows as
    // they stand.
    for (std::size_t i = 0; unchanged && i < n; ++i) unchanged = same(keyed_[i], i);
    if (unchanged) {
        nameOrderReady_ = true;
        return nameOrder_;
    }

    // Every rescan publishes the rows anew, and a collation key costs more than everything else here:
    // a file the last rows had under the same path keeps its key. The rows mostly come in the same
    // order as last time, so each is first compared with the one after the last match; only the others
    // are looked up by identity (device and inode), checked by a hash of the path.
    const auto lookUp = [&](std::size_t row) -> std::optional<std::size_t> {
        // The identity index is built only on the first miss, sorted by (device, inode). A size
        // different from keyed_'s marks it stale; it is cleared once keyed_ is replaced.
        if (keyedByIdentity_.size() != keyed_.size()) {
            keyedByIdentity_.resize(keyed_.size());
            std::iota(keyedByIdentity_.begin(), keyedByIdentity_.end(), std::size_t{0});
            std::sort(keyedByIdentity_.begin(), keyedByIdentity_.end(), [this](std::size_t a, std::size_t b) {
                return std::pair(keyed_[a].device, keyed_[a].inode) <
                       std::pair(keyed_[b].device, keyed_[b].inode);
            });
        }
        const std::pair id(rows[row].stamp.device, rows[row].stamp.inode);
        // Several entries may share one device and inode, so the equal range is scanned for a
        // matching path hash.
        auto found = std::lower_bound(keyedByIdentity_.begin(), keyedByIdentity_.end(), id,
                                      [this](std::size_t k, const std::pair<std::int32_t, std::uint64_t>& v) {
                                          return std::pair(keyed_[k].device, keyed_[k].inode) < v;
                                      });
        for (;
             found != keyedByIdentity_.end() && std::pair(keyed_[*found].device, keyed_[*found].inode) == id;
             ++found) {
            if (keyed_[*found].pathHash == pathHashes[row]) return *found;
        }
        return std::nullopt;
    };
    const QCollator collator = nameCollator();
    std::vector<KeyedName> next;
    next.reserve(n);
    std::vector<int> oldToNew(keyed_.size(), -1);
    std::vector<int> fresh;  // rows whose name needed a new key
    std::size_t expected = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::optional<std::size_t> old;
        // Here is how the expected position works. If one file is new at row 3, rows 0 to 2 match
        // old entries 0 to 2 without a lookup; row 3 misses, is looked up and gets a fresh key;
        // row 4 is then compared with old entry 3 and matches.
        if (expected < keyed_.size() && same(keyed_[expected], i)) {
            old = expected;
        } else {
            old = lookUp(i);
        }
        // Each old key can be moved out once. A second row matching the same old entry gets a
        // fresh key.
        if (old && oldToNew[*old] < 0) {
            next.push_back(
                {rows[i].stamp.device, rows[i].stamp.inode, pathHashes[i], std::move(keyed_[*old].key)});
            oldToNew[*old] = static_cast<int>(i);
            expected = *old + 1;
        } else {
            next.push_back({rows[i].stamp.device, rows[i].stamp.inode, pathHashes[i],
                            collator.sortKey(displayName(rows[i].url))});
            fresh.push_back(static_cast<int>(i));
        }
    }

    // Name order, equal names in row order.
    const auto before = [&next](int a, int b) {
        const int c = next[static_cast<std::size_t>(a)].key.compare(next[static_cast<std::size_t>(b)].key);
        return c < 0 || (c == 0 && a < b);
    };
    std::vector<int> order;
    bool merged = false;
    // The old order is reused only when at most one row in eight needs a new key (12 of 100 rows
    // qualify) and the old order covers every old key. Rows that are gone map to -1 and are
    // dropped.
    if (fresh.size() * 8 <= n && nameOrder_.size() == keyed_.size()) {
        // The last order, carried over to the new rows, with the new names put in their places.
        order.reserve(n);
        for (int oldRow : nameOrder_) {
            if (const int row = oldToNew[static_cast<std::size_t>(oldRow)]; row >= 0) order.push_back(row);
        }
        // Row numbers have changed, so equal names may now tie-break differently. A carried order
        // that is no longer sorted falls back to a full sort.
        merged = std::is_sorted(order.begin(), order.end(), before);
        if (merged) {
            for (int row : fresh)
                order.insert(std::upper_bound(order.begin(), order.end(), row, before), row);
        }
    }
    if (!merged) {
        order.resize(n);
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), before);
    }
    keyed_ = std::move(next);
    keyedByIdentity_.clear();
    nameOrder_ = std::move(order);
    nameOrderReady_ = true;
    return nameOrder_;
}

// The search texts have the same shape as the duplicate sets, indexed [set][member] by
// buildGrouped. They are rebuilt only after duplicateSetsChanged.
const std::vector<std::vector<SearchText>>& FileListModel::groupTexts() const {
    if (groupTextsReady_) return groupTexts_;
    groupTexts_.clear();
    for (const auto& group : w_.duplicateSets()) groupTexts_.push_back(searchTexts(group));
    groupTextsReady_ = true;
    return groupTexts_;
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

// Returns null for an out-of-range row, a header or a stale index. The pointer points into the
// workspace's rows or sets, so it holds only until those are replaced.
const Entry* FileListModel::entry(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= items_.size()) return nullptr;
    const Item& item = items_[static_cast<std::size_t>(row)];
    if (item.index < 0) return nullptr;
    if (item.group < 0) {
        const EntryList& rows = w_.rows();
        return static_cast<std::size_t>(item.index) < rows.size()
                   ? &rows[static_cast<std::size_t>(item.index)]
                   : nullptr;
    }
    // The groups are replaced a moment after the rows; until the rebuild that follows, an index may
    // point past them.
    const DuplicateSets& sets = w_.duplicateSets();
    if (static_cast<std::size_t>(item.group) >= sets.size()) return nullptr;
    const auto& group = sets[static_cast<std::size_t>(item.group)];
    return static_cast<std::size_t>(item.index) < group.size() ? &group[static_cast<std::size_t>(item.index)]
                                                               : nullptr;
}

QString FileListModel::headerText(int number, std::size_t members) {
    return QStringLiteral("Match %1 · %2 identical data streams").arg(number).arg(members);
}

QString FileListModel::sourceText(const Entry& entry) {
    if (const auto host = entry.sourceHost()) return QString::fromStdString(*host);
    return QStringLiteral("Source unrecorded");
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // A header whose set is already gone reads as having 0 members.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Item& item = items_[static_cast<std::size_t>(index.row())];
    if (item.index < 0) {
        const DuplicateSets& sets = w_.duplicateSets();
        const std::size_t members = static_cast<std::size_t>(item.group) < sets.size()
                                        ? sets[static_cast<std::size_t>(item.group)].size()
                                        : 0;
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return headerText(item.group + 1, members);
            case HeaderRole:
                return true;
            default:
                return {};
        }
    }
    const Entry* e = entry(index.row());
    if (!e) return {};
    switch (role) {
        case Qt::DisplayRole:
            return displayName(e->url);
        case Qt::AccessibleTextRole:
            return QStringLiteral("%1, %2, %3")
                .arg(displayName(e->url), sourceText(*e), fileSizeText(e->stamp.bytes));
        case HeaderRole:
            return false;
        case SourceRole:
            return sourceText(*e);
        case SizeRole:
            return fileSizeText(e->stamp.bytes);
        case KindRole:
            return static_cast<int>(e->kind);
        case DuplicateRole:
            return w_.duplicateIDs().contains(e->url);
        default:
            return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    // A header can be neither selected nor made current: keyboard moves pass over it.
    if (items_[static_cast<std::size_t>(index.row())].index < 0) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// The index maps a path to its model row. It is built on the first call after each rebuild and
// skips headers, because entry returns null for them. emplace keeps the first row stored for a
// path.
std::optional<int> FileListModel::rowOf(const FileUrl& url) const {
    if (!itemIndexReady_) {
        itemIndex_.clear();
        itemIndex_.reserve(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (const Entry* e = entry(static_cast<int>(i)))
                itemIndex_.emplace(e->url.path, static_cast<int>(i));
        }
        itemIndexReady_ = true;
    }
    const auto found = itemIndex_.find(url.path);
    if (found == itemIndex_.end()) return std::nullopt;
    return found->second;
}

// The index maps a path to its workspace row, so it does not depend on the section or query. Only
// rowsChanged clears it.
std::optional<std::size_t> FileListModel::rowIndex(const FileUrl& url) const {
    if (!rowIndexReady_) {
        const EntryList& rows = w_.rows();
        rowIndex_.clear();
        rowIndex_.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) rowIndex_.emplace(rows[i].url.path, i);
        rowIndexReady_ = true;
    }
    const auto found = rowIndex_.find(url.path);
    if (found == rowIndex_.end()) return std::nullopt;
    return found->second;
}

// A file counts as visible when the workspace's filter shows it, even when the current section
// does not list it.
bool FileListModel::isVisible(const FileUrl& url) const {
    const auto row = rowIndex(url);
    return row && *row < visibleRow_.size() && visibleRow_[*row];
}

}  // namespace tarnwick
