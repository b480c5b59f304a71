// SPDX-License-Identifier: GPL-3.0-or-later
// The folder's filing journal as a list model, newest first, and the details line of one record.
#pragma once

#include "records/move_record.h"

#include <QAbstractListModel>

#include <optional>
#include <unordered_map>

namespace tarnwick {

class Workspace;

// "Filed · Documents · 1/2/26 9:41 AM": the state with each word capitalised, the name of the folder
// the file went to, the date.
QString historyDetails(const MoveRecord& record);
// "Undo the whole action (11 files)": the row menu's command for every file of one action.
QString undoWholeActionText(int files);

class HistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        DetailsRole = Qt::UserRole + 1,
        KindRole,
        UndoRole,         // bool: the record can be taken back ("filed" or "trashed")
        UndoEnabledRole,  // bool: ... and nothing is moving right now
        ActionFilesRole,  // int: how many files of the record's action can still be taken back together
    };

    explicit HistoryModel(Workspace& w, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const MoveRecord* record(int row) const;
    // The row that shows the record with this id.
    std::optional<int> rowOf(const RecordId& id) const;
    // The restorable records of the action the record at this row was part of; 0 for a record that
    // was journalled alone.
    int actionFiles(int row) const;

private:
    void prepare() const;

    Workspace& w_;
    // Made when first needed after a change of the history.
    mutable std::unordered_map<RecordId, int> rows_;
    mutable std::unordered_map<RecordId, int> restorableByAction_;
    mutable bool rowsReady_ = false;
};

}  // namespace tarnwick
