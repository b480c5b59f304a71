// SPDX-License-Identifier: GPL-3.0-or-later
// The activity list's rows: painted at a fixed height, "Undo" included, so any length of journal shows at
// once.
#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace tarnwick {

// Paints a history row at a fixed height; its "Undo" button is painted too, so a journal of any length
// costs nothing to show (assistive technologies get it as a push button all the same).
class HistoryDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit HistoryDelegate(QObject* parent = nullptr);

    // Where the "Undo" button of a row in `row` sits.
    // In a right-to-left layout the row is mirrored: the button sits at its left end.
    static QRect undoRect(const QRect& row, Qt::LayoutDirection direction = Qt::LeftToRight);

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

}  // namespace tarnwick
