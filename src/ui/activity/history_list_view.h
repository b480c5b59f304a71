// SPDX-License-Identifier: GPL-3.0-or-later
// The activity list: no selection, a transparent background, and the keyboard's way to "Undo".
#pragma once

#include <QListView>

namespace tarnwick {

class HistoryListView : public QListView {
    Q_OBJECT
public:
    explicit HistoryListView(QWidget* parent = nullptr);

signals:
    // Return, Enter or Space on a row: the keyboard's way to its "Undo".
    void undoPressed(const QModelIndex& index);
    // The row's "Undo the whole action": from its menu or from assistive technologies.
    void undoActionPressed(const QModelIndex& index);
    // The menu of a row, asked for with the Menu key, Shift+F10 or the right button (`at` in the
    // viewport).
    void menuRequested(const QModelIndex& index, const QPoint& at);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace tarnwick
