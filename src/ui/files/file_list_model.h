// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the file list: the visible entries of the current file section, flat (in the
// workspace's order or by name) or, for duplicates, under one header per matching group, as the
// workspace's view of its rows has them. Rebuilt from the workspace's change signals; every rebuild is a model reset, which a list of fixed-height rows
// takes in a few milliseconds even at 100,000 rows.
#pragma once

#include "records/entry.h"
#include "ui/files/name_order.h"

#include <QAbstractListModel>

#include <optional>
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
    // The place in the workspace's rows of the file a row shows; -1 for a header or outside the model.
    int placeOf(int row) const;
    // The row that shows the file at this place in the workspace's rows.
    std::optional<int> rowOfPlace(int place) const;
    // The row that shows the entry with this URL.
    std::optional<int> rowOf(const FileUrl& url) const;
    // Whether the section has visible entries at all: the list is shown, not the empty state.
    bool hasVisibleEntries() const { return !items_.empty(); }

    static QString headerText(int number, std::size_t members);
    static QString sourceText(const Entry& entry);

signals:
    // After every rebuild, when the model holds the new rows.
    void rebuilt();

private:
    struct Item {
        int group;  // the group's index in duplicateSets(); -1 in the flat list
        int place;  // the file's place in the workspace's rows; -1 for a group's header
    };

    void rebuild();
    void buildFlat();
    void buildGrouped();
    const std::vector<int>& nameOrder() const;
    // Positions in rows() in the order the switch chose; the workspace's own order for Newest.
    std::vector<int> ordered(const std::vector<int>& rows) const;

    Workspace& w_;
    ViewState& view_;
    std::vector<Item> items_;
    std::vector<int> rowOfPlace_;  // per place in the workspace's rows: the model row, or -1

    // Sorted when first needed after the rows change.
    mutable NameOrder nameOrder_;
    mutable bool nameOrderReady_ = false;
};

}  // namespace tarnwick
