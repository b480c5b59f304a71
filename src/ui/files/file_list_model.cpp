#include "ui/files/file_list_model.h"

#include "records/file_url.h"
#include "ui/display_text.h"
#include "ui/view_state.h"
#include "workspace/display_name.h"
#include "workspace/workspace.h"

#include <QDate>
#include <QMimeData>

#include <algorithm>

namespace tarnwick {

FileListModel::FileListModel(Workspace& w, ViewState& view, QObject* parent)
    : QAbstractListModel(parent), w_(w), view_(view) {
    connect(&w_, &Workspace::rowsChanged, this, [this] {
        nameOrderReady_ = false;
        rebuild();
    });
    connect(&w_, &Workspace::duplicateSetsChanged, this, [this] {
        if (w_.section() == Section::duplicates) rebuild();
    });
    connect(&w_, &Workspace::duplicateIDsChanged, this, [this] {
        // The duplicates section lists exactly these files; elsewhere only the rows' marks change.
        if (w_.section() == Section::duplicates) {
            rebuild();
        } else if (!items_.empty()) {
            emit dataChanged(index(0), index(rowCount() - 1), {DuplicateRole, Qt::AccessibleTextRole});
        }
    });
    connect(&w_, &Workspace::queryChanged, this, &FileListModel::rebuild);
    connect(&w_, &Workspace::ageFilterChanged, this, &FileListModel::rebuild);
    connect(&w_, &Workspace::keepersChanged, this, [this] {
        if (!items_.empty())
            emit dataChanged(index(0), index(rowCount() - 1), {KeptRole, Qt::AccessibleTextRole});
    });
    connect(&w_, &Workspace::sectionChanged, this, &FileListModel::rebuild);
    connect(&view_, &ViewState::sortOrderChanged, this, &FileListModel::rebuild);
    rebuild();
}

FileListModel::~FileListModel() = default;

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

std::vector<int> FileListModel::ordered(const std::vector<int>& rows) const {
    switch (view_.sortOrder()) {
        case SortOrder::newest: {
            // The rows are newest first: their own order. The visible rows come that way already.
            std::vector<int> newest = rows;
            if (!std::is_sorted(newest.begin(), newest.end())) std::sort(newest.begin(), newest.end());
            return newest;
        }
        case SortOrder::name: {
            std::vector<char> wanted(w_.rows().size(), 0);
            for (int row : rows) wanted[static_cast<std::size_t>(row)] = 1;
            std::vector<int> named;
            named.reserve(rows.size());
            for (int row : nameOrder()) {
                if (wanted[static_cast<std::size_t>(row)]) named.push_back(row);
            }
            return named;
        }
        case SortOrder::largest: {
            // Equal sizes keep the workspace's order: the newest of them first.
            std::vector<int> largest = rows;
            if (!std::is_sorted(largest.begin(), largest.end())) std::sort(largest.begin(), largest.end());
            const EntryList& entries = w_.rows();
            std::stable_sort(largest.begin(), largest.end(), [&](int a, int b) {
                return entries[static_cast<std::size_t>(a)].stamp.bytes > entries[static_cast<std::size_t>(b)].stamp.bytes;
            });
            return largest;
        }
    }
    return rows;
}

void FileListModel::buildFlat(const std::vector<int>& visible) {
    items_.reserve(visible.size());
    for (int row : ordered(visible)) items_.push_back({-1, row});
}

void FileListModel::buildGrouped() {
    const DuplicateSets& sets = w_.duplicateSets();
    // The groups follow the chosen order too, and so do the members within each: a group goes where
    // its first member in that order goes (the members of a group share their size, so Largest
    // orders the groups by it).
    std::vector<std::vector<std::pair<int, int>>> shown(sets.size());  // per group: (row, member)
    std::vector<int> firstRows;
    std::vector<int> groupOfFirst(w_.rows().size(), -1);
    for (std::size_t g = 0; g < sets.size(); ++g) {
        std::vector<int> members;
        std::unordered_map<int, int> memberOfRow;
        for (std::size_t m = 0; m < sets[g].size(); ++m) {
            // Every member is in the duplicates section: this is the search alone.
            if (!w_.matches(sets[g][m])) continue;
            if (const auto row = w_.rowOf(sets[g][m].url)) {
                members.push_back(static_cast<int>(*row));
                memberOfRow.emplace(static_cast<int>(*row), static_cast<int>(m));
            }
        }
        if (members.empty()) continue;
        for (int row : ordered(members)) shown[g].emplace_back(row, memberOfRow.at(row));
        firstRows.push_back(shown[g].front().first);
        groupOfFirst[static_cast<std::size_t>(shown[g].front().first)] = static_cast<int>(g);
    }
    for (int first : ordered(firstRows)) {
        const auto g = static_cast<std::size_t>(groupOfFirst[static_cast<std::size_t>(first)]);
        items_.push_back({static_cast<int>(g), -1});
        for (const auto& [row, member] : shown[g]) items_.push_back({static_cast<int>(g), member});
    }
}

const std::vector<int>& FileListModel::nameOrder() const {
    if (!nameOrderReady_) {
        nameOrder_.sort(w_.rows());
        nameOrderReady_ = true;
    }
    return nameOrder_.order();
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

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
    // Whoever hears of new rows before this model has rebuilt may ask with an index that points past
    // the new groups.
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
        case Qt::AccessibleTextRole: {
            // The mark and its tooltip say it to the eye; the row's text says it to everyone else.
            QString text = QStringLiteral("%1, %2, %3, %4")
                               .arg(displayName(e->url), sourceText(*e), fileSizeText(e->stamp.bytes),
                                    shortDateText(e->arrived, QDate::currentDate()));
            if (w_.duplicateIDs().contains(e->url)) text += QStringLiteral(", Matching file content");
            if (kept(item, *e)) text += QStringLiteral(", Kept");
            return text;
        }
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
        case KeptRole:
            return kept(item, *e);
        case ArrivedRole:
            return shortDateText(e->arrived, QDate::currentDate());
        default:
            return {};
    }
}

QStringList FileListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
    // The URLs as the journal writes them: every byte of a name that needs it percent-encoded, so a
    // name that is not valid UTF-8 still reaches the other application exactly.
    QByteArray list;
    for (const QModelIndex& index : indexes) {
        const Entry* e = entry(index.row());
        if (!e) continue;
        list += QByteArray::fromStdString(e->url.toString()) + "\r\n";
    }
    if (list.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), list);
    return data;
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    // A header can be neither selected nor made current: keyboard moves pass over it.
    if (items_[static_cast<std::size_t>(index.row())].index < 0) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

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

bool FileListModel::kept(const Item& item, const Entry& entry) const {
    // In the groups by position: the rows on screen are painted without looking up their paths.
    if (item.group >= 0)
        return w_.keeps(static_cast<std::size_t>(item.group), static_cast<std::size_t>(item.index));
    return w_.keepers().contains(entry.url);
}

std::vector<int> FileListModel::rowsBesideKeepers(const std::vector<int>& keeperPositions) const {
    std::vector<int> rows;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (item.group < 0 || item.index < 0 ||
            static_cast<std::size_t>(item.group) >= keeperPositions.size())
            continue;
        const int keeper = keeperPositions[static_cast<std::size_t>(item.group)];
        if (keeper >= 0 && item.index != keeper) rows.push_back(static_cast<int>(i));
    }
    return rows;
}

bool FileListModel::isVisible(const FileUrl& url) const {
    const auto row = w_.rowOf(url);
    return row && *row < visibleRow_.size() && visibleRow_[*row];
}

}  // namespace tarnwick
