// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/files/file_list_model.h"

#include "records/file_url.h"
#include "ui/display_text.h"
#include "ui/view_state.h"
#include "workspace/display_name.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QDate>
#include <QMimeData>

#include <algorithm>

namespace tarnwick {

FileListModel::FileListModel(Workspace& w, ViewState& view, QObject* parent)
    : QAbstractListModel(parent), w_(w), view_(view) {
    // New rows make the cached name order stale, so it is rebuilt lazily on the next Name sort.
    connect(&w_, &Workspace::rowsChanged, this, [this] {
        nameOrderReady_ = false;
        rebuild();
    });
    // A change of view or sort order rebuilds the items but keeps the cached name order, since the
    // rows are the same.
    connect(&w_, &Workspace::viewChanged, this, &FileListModel::rebuild);
    connect(&w_, &Workspace::keepersChanged, this, [this] {
        // A change of Kept marks needs no reset: one dataChanged over every row for the two
        // affected roles, which FileListView handles with a single repaint when there are many
        // rows.
        if (!items_.empty())
            emit dataChanged(index(0), index(rowCount() - 1), {KeptRole, Qt::AccessibleTextRole});
    });
    connect(&view_, &ViewState::sortOrderChanged, this, &FileListModel::rebuild);
    // The first build, before any view is attached.
    rebuild();
}

FileListModel::~FileListModel() = default;

void FileListModel::rebuild() {
    beginResetModel();
    items_.clear();
    // Duplicates are listed in groups, the activity section lists nothing, and every other section
    // is a flat list.
    if (w_.section() == Section::duplicates) {
        buildGrouped();
    } else if (w_.section() != Section::activity) {
        buildFlat();
    }
    // rowOfPlace_ maps each workspace place back to its row, with -1 for places not listed;
    // headers have no place and are skipped.
    rowOfPlace_.assign(w_.rows().size(), -1);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].place >= 0) rowOfPlace_[static_cast<std::size_t>(items_[i].place)] = static_cast<int>(i);
    }
    endResetModel();
    // rebuilt comes after endResetModel so that listeners such as FileArea see the new rows when
    // restoring the current row and the selection.
    emit rebuilt();
}

std::vector<int> FileListModel::ordered(const std::vector<int>& places) const {
    switch (view_.sortOrder()) {
        case SortOrder::newest: {
            // The rows are newest first: their own order. The visible rows come that way already.
            std::vector<int> newest = places;
            // Ascending places are newest first; the is_sorted check avoids a sort when the input
            // is already in order.
            if (!std::is_sorted(newest.begin(), newest.end())) std::sort(newest.begin(), newest.end());
            return newest;
        }
        case SortOrder::name: {
            // When every row is wanted, the cached order is returned as it is.
            if (places.size() == w_.rows().size()) return nameOrder();
            std::vector<char> wanted(w_.rows().size(), 0);
            for (int place : places) wanted[static_cast<std::size_t>(place)] = 1;
            std::vector<int> named;
            named.reserve(places.size());
            // For example, with places {5, 2} and a name order [2, 9, 5], the result is [2, 5].
            for (int place : nameOrder()) {
                if (wanted[static_cast<std::size_t>(place)]) named.push_back(place);
            }
            return named;
        }
        case SortOrder::largest: {
            // Equal sizes keep the workspace's order: the newest of them first.
            std::vector<int> largest = places;
            if (!std::is_sorted(largest.begin(), largest.end())) std::sort(largest.begin(), largest.end());
            const EntryList& entries = w_.rows();
            // stable_sort on ascending places keeps ties newest first: sizes 10, 50 and 10 at
            // places 1, 3 and 4 give [3, 1, 4].
            std::stable_sort(largest.begin(), largest.end(), [&](int a, int b) {
                return entries[static_cast<std::size_t>(a)].stamp.bytes > entries[static_cast<std::size_t>(b)].stamp.bytes;
            });
            return largest;
        }
    }
    // Reached only for a sort order that none of the cases cover.
    return places;
}

void FileListModel::buildFlat() {
    const RowView& shown = w_.rowView();
    items_.reserve(shown.visible.size());
    if (view_.sortOrder() == SortOrder::name) {
        // The name order of every row, filtered: no second sort of the visible ones.
        for (int place : nameOrder()) {
            if (shown.isShown(place)) items_.push_back({-1, place});
        }
        return;
    }
    // Every order other than Name goes through ordered.
    for (int place : ordered(shown.visible)) items_.push_back({-1, place});
}

void FileListModel::buildGrouped() {
    const std::vector<RowList>& groups = w_.rowView().groups;
    // The groups follow the chosen order too, and so do the members within each: a group goes where
    // its first member in that order goes (the members of a group share their size, so Largest
    // orders the groups by it).
    std::vector<std::vector<int>> members(groups.size());
    std::vector<int> firstPlaces;
    std::vector<int> groupOfFirst(w_.rows().size(), -1);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Empty groups are skipped so that front() below is always valid.
        if (groups[g].empty()) continue;
        members[g] = ordered(std::vector<int>(groups[g].begin(), groups[g].end()));
        firstPlaces.push_back(members[g].front());
        groupOfFirst[static_cast<std::size_t>(members[g].front())] = static_cast<int>(g);
    }
    for (int first : ordered(firstPlaces)) {
        const int g = groupOfFirst[static_cast<std::size_t>(first)];
        // For example, with groups {4, 7} and {2, 9} in newest order, the firsts [4, 2] sort to
        // [2, 4], giving: header 1, 2, 9, header 0, 4, 7.
        items_.push_back({g, -1});
        for (int place : members[static_cast<std::size_t>(g)]) items_.push_back({g, place});
    }
}

const std::vector<int>& FileListModel::nameOrder() const {
    // The sort of every row runs at most once per rowsChanged; this const method fills the cache
    // on first use.
    if (!nameOrderReady_) {
        nameOrder_.sort(w_.rows());
        nameOrderReady_ = true;
    }
    return nameOrder_.order();
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int FileListModel::placeOf(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= items_.size()) return -1;
    const int place = items_[static_cast<std::size_t>(row)].place;
    // Whoever hears of new rows before this model has rebuilt may ask with a place past them.
    return static_cast<std::size_t>(place) < w_.rows().size() ? place : -1;
}

const Entry* FileListModel::entry(int row) const {
    const int place = placeOf(row);
    return place < 0 ? nullptr : &w_.rows()[static_cast<std::size_t>(place)];
}

std::optional<int> FileListModel::rowOfPlace(int place) const {
    // Places outside the map, such as those from rows added after the last rebuild, give no row.
    if (place < 0 || static_cast<std::size_t>(place) >= rowOfPlace_.size()) return std::nullopt;
    const int row = rowOfPlace_[static_cast<std::size_t>(place)];
    return row < 0 ? std::nullopt : std::optional(row);
}

std::optional<int> FileListModel::rowOf(const FileUrl& url) const {
    const auto place = w_.rowOf(url);
    // The URL is looked up in the workspace and then mapped through rowOfPlace_.
    return place ? rowOfPlace(static_cast<int>(*place)) : std::nullopt;
}

QString FileListModel::headerText(int number, std::size_t members) {
    const int streams = static_cast<int>(members);
    // %n picks the plural form for the member count and %1 takes the match number; for example, 3
    // and 4 give "Match 3 · 4 identical data streams".
    return QCoreApplication::translate("FileList", "Match %1 · %n identical data streams", nullptr, streams)
        .arg(number);
}

QString FileListModel::sourceText(const Entry& entry) {
    if (const auto host = entry.sourceHost()) return QString::fromStdString(*host);
    return QCoreApplication::translate("FileList", "Source unrecorded");
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Item& item = items_[static_cast<std::size_t>(index.row())];
    if (item.place < 0) {
        const DuplicateSets& sets = w_.duplicateSets();
        // A group index past the current sets reports 0 members rather than reading out of range.
        const std::size_t members = static_cast<std::size_t>(item.group) < sets.size()
                                        ? sets[static_cast<std::size_t>(item.group)].size()
                                        : 0;
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                // Groups are numbered from 1 for display.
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
            if (w_.groupOf(item.place) >= 0)
                text +=
                    QStringLiteral(", ") + QCoreApplication::translate("FileList", "Matching file content");
            if (w_.keeps(item.place))
                text += QStringLiteral(", ") + QCoreApplication::translate("FileList", "Kept");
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
            return w_.groupOf(item.place) >= 0;
        case KeptRole:
            return w_.keeps(item.place);
        case ArrivedRole:
            return shortDateText(e->arrived, QDate::currentDate());
        default:
            return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    // A header can be neither selected nor made current: keyboard moves pass over it.
    if (items_[static_cast<std::size_t>(index.row())].place < 0) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList FileListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
    // The URLs as the journal writes them: every byte of a name that needs it percent-encoded, so a
    // name that is not valid UTF-8 still reaches the other application exactly.
    QByteArray list;
    // Headers and stale rows give no entry and are left out.
    for (const QModelIndex& index : indexes) {
        const Entry* e = entry(index.row());
        if (!e) continue;
        // text/uri-list puts each URL on its own line, ended by CRLF.
        list += QByteArray::fromStdString(e->url.toString()) + "\r\n";
    }
    // With no file among the indexes, no data is returned.
    if (list.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), list);
    return data;
}

}  // namespace tarnwick
