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
    connect(&view_, &ViewState::sortNameChanged, this, [this] {
        if (w_.section() != Section::duplicates) rebuild();
    });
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

void FileListModel::buildGrouped() {
    const DuplicateSets& sets = w_.duplicateSets();
    for (std::size_t g = 0; g < sets.size(); ++g) {
        const std::size_t header = items_.size();
        for (std::size_t m = 0; m < sets[g].size(); ++m) {
            // Every member is in the duplicates section: this is the search alone.
            if (w_.matches(sets[g][m])) {
                if (items_.size() == header) items_.push_back({static_cast<int>(g), -1});
                items_.push_back({static_cast<int>(g), static_cast<int>(m)});
            }
        }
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
            QString text = QStringLiteral("%1, %2, %3")
                               .arg(displayName(e->url), sourceText(*e), fileSizeText(e->stamp.bytes));
            if (w_.duplicateIDs().contains(e->url)) text += QStringLiteral(", Matching file content");
            if (w_.keepers().contains(e->url)) text += QStringLiteral(", Kept");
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
            return w_.keepers().contains(e->url);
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

bool FileListModel::isVisible(const FileUrl& url) const {
    const auto row = w_.rowOf(url);
    return row && *row < visibleRow_.size() && visibleRow_[*row];
}

}  // namespace tarnwick
