// The rows of the file list: the visible entries of the current file section, flat (in the
// workspace's order or by name) or, for duplicates, under one header per matching group. Rebuilt from
// the workspace's change signals; every rebuild is a model reset, which a list of fixed-height rows
// takes in a few milliseconds even at 100,000 rows.
#pragma once

#include "records/entry.h"
#include "ui/files/name_order.h"

#include <QAbstractListModel>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick {

class Workspace;
class ViewState;

class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        HeaderRole = Qt::UserRole + 1,  // bool: a group's header, not a file
        SourceRole,                     // the source host, or "Source unrecorded"
        SizeRole,                       // the formatted size
        KindRole,                       // int(Kind)
        DuplicateRole,                  // bool: another file has the same content
        KeptRole,                       // bool: Select Extra Copies kept this file
        ArrivedRole,                    // the day the file arrived, short ("12 Dec")
    };

    FileListModel(Workspace& w, ViewState& view, QObject* parent = nullptr);
    ~FileListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Rows dragged out to other applications go as files: their URLs as a text/uri-list.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::LinkAction; }

    // The entry a row shows; nothing for a header row or a row outside the model.
    const Entry* entry(int row) const;
    // The row that shows the entry with this URL.
    std::optional<int> rowOf(const FileUrl& url) const;
    // In the grouped list, the rows of every member except the one at its group's place in
    // `keeperPositions` (as Workspace::selectExtraCopies gives them; a group at -1 gives none), in row
    // order. Found by position, without looking up a single path.
    std::vector<int> rowsBesideKeepers(const std::vector<int>& keeperPositions) const;
    // Whether the section has visible entries at all: the list is shown, not the empty state. In the
    // grouped list this is decided before the groups are filtered.
    bool hasVisibleEntries() const { return hasVisible_; }
    // Whether the section's visible entries include this URL.
    bool isVisible(const FileUrl& url) const;

    static QString headerText(int number, std::size_t members);
    static QString sourceText(const Entry& entry);

signals:
    // After every rebuild, when the model holds the new rows.
    void rebuilt();

private:
    struct Item {
        int group;  // -1 in the flat list
        int index;  // the row in rows(), or the member in its group; -1 for a group's header
    };

    void rebuild();
    // Whether Select Extra Copies kept the entry this item shows.
    bool kept(const Item& item, const Entry& entry) const;
    void buildFlat(const std::vector<int>& visible);
    void buildGrouped();
    const std::vector<int>& nameOrder() const;
    // Positions in rows() in the order the switch chose; the workspace's own order for Newest.
    std::vector<int> ordered(const std::vector<int>& rows) const;

    Workspace& w_;
    ViewState& view_;
    std::vector<Item> items_;
    bool hasVisible_ = false;
    std::vector<bool> visibleRow_;  // per row of rows()

    // Sorted when first needed after the rows change.
    mutable NameOrder nameOrder_;
    mutable bool nameOrderReady_ = false;
    mutable std::unordered_map<std::string_view, int> itemIndex_;  // path -> model row
    mutable bool itemIndexReady_ = false;
};

}  // namespace tarnwick
