// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/activity/history_list_view.h"

#include "ui/activity/history_accessible.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>

namespace tarnwick {

// The accessibility factory is installed before Qt builds this widget's interface. Uniform sizes
// match the delegate's fixed row height. The transparent base and unfilled viewport let the area's
// background show through.
HistoryListView::HistoryListView(QWidget* parent) : QListView(parent) {
    installHistoryAccessibility();
    setObjectName(QStringLiteral("historyList"));
    setAccessibleName(QCoreApplication::translate("Sections", "Activity"));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
}

// Return, Enter and Space undo the current row through undoPressed, so ActivityArea::undo() still
// applies its guards. Shift+F10 opens the menu at the row's centre, and every other key keeps the
// list's own handling.
void HistoryListView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex().isValid()) {
        emit undoPressed(currentIndex());
        event->accept();
        return;
    }
    if (key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier && currentIndex().isValid()) {
        emit menuRequested(currentIndex(), visualRect(currentIndex()).center());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void HistoryListView::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu belongs to the keyboard's row, wherever the pointer is.
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    // Pointer positions come in widget coordinates and are mapped into the viewport before the row
    // is found.
    const QModelIndex at = fromKeyboard ? currentIndex() : indexAt(viewport()->mapFrom(this, event->pos()));
    if (!at.isValid()) return;
    // A pointer-opened menu makes the clicked row current, so the menu and the keyboard's place
    // agree.
    if (!fromKeyboard) setCurrentIndex(at);
    emit menuRequested(at, fromKeyboard ? visualRect(at).center() : viewport()->mapFrom(this, event->pos()));
    event->accept();
}

}  // namespace tarnwick
