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

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tarnwick
