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

class HistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        DetailsRole = Qt::UserRole + 1,
        KindRole,
        UndoRole,         // bool: the record can be taken back ("filed" or "trashed")
        UndoEnabledRole,  // bool: ... and nothing is moving right now
    };

    explicit HistoryModel(Workspace& w, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    const MoveRecord* record(int row) const;
    // The row that shows the record with this id.
    std::optional<int> rowOf(const RecordId& id) const;

private:
    Workspace& w_;
    mutable std::unordered_map<RecordId, int> rows_;  // made when first needed after a change
    mutable bool rowsReady_ = false;
};

}  // namespace tarnwick
