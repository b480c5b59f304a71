// The activity area: the folder's filing journal, newest first, with "Undo" for every move that can be
// taken back; or, before the first move, a line that says what will appear here.
#pragma once

#include "records/move_record.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>
#include <unordered_map>

class QStackedWidget;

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

// Paints a history row at a fixed height; its "Undo" button is painted too, so a journal of any length
// costs nothing to show (assistive technologies get it as a push button all the same).
class HistoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit HistoryDelegate(QObject* parent = nullptr);

    // Where the "Undo" button of a row in `row` sits.
    static QRect undoRect(const QRect& row);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void undoClicked(const QModelIndex& index);

private:
    QPersistentModelIndex pressed_;
    QFont nameFont_;
    QFont captionFont_;
};

class HistoryListView : public QListView {
    Q_OBJECT
public:
    explicit HistoryListView(QWidget* parent = nullptr);

signals:
    // Return, Enter or Space on a row: the keyboard's way to its "Undo".
    void undoPressed(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class ActivityArea : public QWidget {
    Q_OBJECT
public:
    explicit ActivityArea(Workspace& w, QWidget* parent = nullptr);

    HistoryModel* model() const { return model_; }
    HistoryListView* list() const { return list_; }

private:
    void undo(const QModelIndex& index);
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
