// SPDX-License-Identifier: GPL-3.0-or-later
// The note at the foot of the window after an action ("11 files moved to the Trash"), with Undo for
// the whole action. It goes after a few seconds, but not while the pointer rests on it or the
// keyboard is in it, so that nobody loses it while reaching for Undo. Screen readers hear it when it
// appears, and Tab reaches its buttons like any other.
#pragma once

#include <QFrame>

#include <chrono>

class QLabel;
class QPushButton;
class QTimer;

namespace tarnwick {

class ActionNotice : public QFrame {
    Q_OBJECT
public:
    // How long a notice stays when nobody attends to it.
    static constexpr std::chrono::milliseconds shownFor{8000};

    explicit ActionNotice(QWidget* parent = nullptr);

    // Shows the text, with Undo when the action can be taken back, and starts the countdown afresh.
    void present(const QString& text, bool undoable);
    // Gone at once, as when its action was undone by other means.
    void dismiss();

    QLabel* label() const { return label_; }
    QPushButton* undoButton() const { return undo_; }
    QPushButton* closeButton() const { return close_; }
    QTimer* countdown() const { return countdown_; }

signals:
    void undoRequested();

private:
    void expire();

    QLabel* label_;
    QPushButton* undo_;
    QPushButton* close_;
    QTimer* countdown_;
};

}  // namespace tarnwick
