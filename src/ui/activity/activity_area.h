// SPDX-License-Identifier: GPL-3.0-or-later
// The activity area: the folder's filing journal, newest first, with "Undo" for every move that can be
// taken back; or, before the first move, a line that says what will appear here.
#pragma once

#include "records/move_record.h"
#include "ui/activity/history_list_view.h"
#include "ui/activity/history_model.h"

#include <QWidget>

#include <optional>

class QModelIndex;
class QStackedWidget;

namespace tarnwick {

class Workspace;
class ActivityArea : public QWidget {
    Q_OBJECT
public:
    explicit ActivityArea(Workspace& w, QWidget* parent = nullptr);

    HistoryModel* model() const { return model_; }
    HistoryListView* list() const { return list_; }

private:
    void undo(const QModelIndex& index);
    void undoAction(const QModelIndex& index);
    void showMenu(const QModelIndex& index, const QPoint& at);
    void updateContent();
    void restoreCurrent();

    Workspace& w_;
    // The keyboard's place in the list, kept when the history is replaced: the record, or its row.
    std::optional<RecordId> currentId_;
    int currentRow_ = -1;
    HistoryModel* model_;
    HistoryListView* list_;
    QStackedWidget* content_;
};

}  // namespace tarnwick
