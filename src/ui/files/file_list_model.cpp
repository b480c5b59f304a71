#include "ui/files/file_list_model.h"

#include "ui/display_text.h"
#include "ui/view_state.h"
#include "workspace/display_name.h"
#include "workspace/workspace.h"

namespace tarnwick {

FileListModel::FileListModel(Workspace& w, ViewState& view, QObject* parent)
    : QAbstractListModel(parent), w_(w), view_(view) {
    connect(&w_, &Workspace::rowsChanged, this, [this] {
        nameOrderReady_ = false;
        rebuild();
    });
    connect(&w_, &Workspace::viewChanged, this, &FileListModel::rebuild);
    connect(&w_, &Workspace::keepersChanged, this, [this] {
        if (!items_.empty())
            emit dataChanged(index(0), index(rowCount() - 1), {KeptRole, Qt::AccessibleTextRole});
    });
    connect(&view_, &ViewState::sortNameChanged, this, [this] {
        if (w_.section() != Section::duplicates) rebuild();
    });
    rebuild();
}

FileListModel::~FileListModel() = default;

void FileListModel::rebuild() {
    beginResetModel();
    items_.clear();
    if (w_.section() == Section::duplicates) {
        buildGrouped();
    } else if (w_.section() != Section::activity) {
        buildFlat();
    }
    rowOfPlace_.assign(w_.rows().size(), -1);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].place >= 0) rowOfPlace_[static_cast<std::size_t>(items_[i].place)] = static_cast<int>(i);
    }
    endResetModel();
    emit rebuilt();
}

void FileListModel::buildFlat() {
    const RowView& shown = w_.rowView();
    items_.reserve(shown.visible.size());
    if (!view_.sortName()) {
        for (int place : shown.visible) items_.push_back({-1, place});
        return;
    }
    for (int place : nameOrder()) {
        if (shown.isShown(place)) items_.push_back({-1, place});
    }
}

void FileListModel::buildGrouped() {
    const std::vector<RowList>& groups = w_.rowView().groups;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].empty()) continue;
        items_.push_back({static_cast<int>(g), -1});
        for (int place : groups[g]) items_.push_back({static_cast<int>(g), place});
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
    if (place < 0 || static_cast<std::size_t>(place) >= rowOfPlace_.size()) return std::nullopt;
    const int row = rowOfPlace_[static_cast<std::size_t>(place)];
    return row < 0 ? std::nullopt : std::optional(row);
}

std::optional<int> FileListModel::rowOf(const FileUrl& url) const {
    const auto place = w_.rowOf(url);
    return place ? rowOfPlace(static_cast<int>(*place)) : std::nullopt;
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
    if (item.place < 0) {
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
            QString text = QStringLiteral("%1, %2, %3")
                               .arg(displayName(e->url), sourceText(*e), fileSizeText(e->stamp.bytes));
            if (w_.groupOf(item.place) >= 0) text += QStringLiteral(", Matching file content");
            if (w_.keeps(item.place)) text += QStringLiteral(", Kept");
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
        default:
            return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= rowCount()) return Qt::NoItemFlags;
    // A header can be neither selected nor made current: keyboard moves pass over it.
    if (items_[static_cast<std::size_t>(index.row())].place < 0) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace tarnwick
