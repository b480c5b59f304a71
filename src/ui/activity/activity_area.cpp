// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/activity/activity_area.h"

#include "ui/activity/history_delegate.h"

#include "ui/art/file_glyph.h"
#include "ui/art/symbols.h"
#include "ui/display_text.h"
#include "ui/palette.h"
#include "ui/text_style.h"
#include "ui/widgets/symbol_label.h"
#include "ui/widgets/view_parts.h"
#include "workspace/display_name.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tarnwick {

// Builds the model, the list with its painting delegate, and an empty-state page, and stacks them.
// The modelReset handler and the final updateContent() both use content_, so they come after the
// stack exists. The final call picks the first page before any reset has happened.
ActivityArea::ActivityArea(Workspace& w, QWidget* parent) : QWidget(parent), w_(w) {
    setObjectName(QStringLiteral("activityArea"));
    // The window's paper (the application palette's window colour) behind everything.
    setAutoFillBackground(true);

    // Every way of asking for an undo arrives here as a model index: a mouse click on a painted
    // button, Return, Enter or Space on the current row, an assistive-technology press, and the
    // row menu. Each path ends in undo() or undoAction(), so their guards apply to all of them.
    model_ = new HistoryModel(w_, this);
    list_ = new HistoryListView(this);
    auto* delegate = new HistoryDelegate(list_);
    list_->setItemDelegate(delegate);
    list_->setModel(model_);
    connect(delegate, &HistoryDelegate::undoClicked, this, &ActivityArea::undo);
    connect(list_, &HistoryListView::undoPressed, this, &ActivityArea::undo);
    connect(list_, &HistoryListView::undoActionPressed, this, &ActivityArea::undoAction);
    connect(list_, &HistoryListView::menuRequested, this, &ActivityArea::showMenu);

    // Equal stretches above and below centre the icon, title and caption vertically on the empty
    // page.
    auto* empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("activityEmpty"));
    auto* column = new QVBoxLayout(empty);
    column->setSpacing(Palette::activityEmptySpacing);
    column->addStretch(1);
    auto* icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    setSymbolPixmap(icon, u"clock.arrow.circlepath", Palette::accent(), Palette::emptyStateSymbolSize);
    column->addWidget(icon);
    auto* title =
        textLabel(QCoreApplication::translate("ActivityArea", "Your filing history starts here"), styledFont(TextStyle::headline), empty);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* caption = textLabel(QCoreApplication::translate("ActivityArea", "Files you move in this workspace can be restored here."),
                              styledFont(TextStyle::body), empty);
    caption->setAlignment(Qt::AlignCenter);
    setTextColor(caption, Palette::muted());
    column->addWidget(caption);
    column->addStretch(1);

    // Page 0 is the list and page 1 is the empty state; updateContent() depends on this order.
    content_ = new QStackedWidget(this);
    content_->addWidget(list_);
    content_->addWidget(empty);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);

    // A reset leaves the view without a usable current index. restoreCurrent() puts the keyboard's
    // place back first, then updateContent() switches pages for the new row count.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        restoreCurrent();
        updateContent();
    });
    // Remembers both the row and the record id of each new current index. An invalid index leaves
    // the remembered place as it was, so it can still be restored after a reset.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid()) return;
                currentRow_ = current.row();
                const MoveRecord* record = model_->record(current.row());
                currentId_ = record ? std::optional(record->id) : std::nullopt;
            });
    updateContent();
}

// Does nothing if the row has no record, the record cannot be restored, or the workspace reports
// it is acting. This keeps a second undo from starting while one is under way.
void ActivityArea::undo(const QModelIndex& index) {
    const MoveRecord* record = model_->record(index.row());
    if (!record || !record->isRestorable() || w_.acting()) return;
    w_.restoreMove(*record);
}

// Same guards as undo(). The record must also carry an action, and then the whole action is
// restored rather than this one move.
void ActivityArea::undoAction(const QModelIndex& index) {
    const MoveRecord* record = model_->record(index.row());
    if (!record || !record->action || !record->isRestorable() || w_.acting()) return;
    w_.restoreAction(*record->action);
}

// The menu is parented to the list and deletes itself when closed, so nothing has to keep track of
// it. Both entries take their enabled state from UndoEnabledRole.
void ActivityArea::showMenu(const QModelIndex& index, const QPoint& at) {
    const MoveRecord* record = model_->record(index.row());
    if (!record) return;
    auto* menu = new QMenu(list_);
    menu->setObjectName(QStringLiteral("historyRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool enabled = index.data(HistoryModel::UndoEnabledRole).toBool();
    // The history may be replaced while the menu is open: the command finds its record again.
    const auto on = [this, id = record->id](void (ActivityArea::*command)(const QModelIndex&)) {
        return [this, id, command] {
            if (const auto row = model_->rowOf(id)) (this->*command)(model_->index(*row));
        };
    };
    menu->addAction(QStringLiteral("Undo"), this, on(&ActivityArea::undo))->setEnabled(enabled);
    // The whole action only when it is more than this one file: otherwise the two are the same.
    if (const int files = model_->actionFiles(index.row()); files > 1)
        menu->addAction(undoWholeActionText(files), this, on(&ActivityArea::undoAction))->setEnabled(enabled);
    // `at` is in viewport coordinates, as the list's signals send it, so it is mapped from the
    // viewport to the screen.
    menu->popup(list_->viewport()->mapToGlobal(at));
}

// Nothing happens if there was never a current row or the model is empty. The record's new row is
// preferred. Otherwise the old row is clamped to the last row: row 7 in a five-row model becomes
// row 4. NoUpdate moves only the current index and leaves the selection alone.
void ActivityArea::restoreCurrent() {
    if (currentRow_ < 0 || model_->rowCount() == 0) return;
    std::optional<int> row = currentId_ ? model_->rowOf(*currentId_) : std::nullopt;
    if (!row) row = std::min(currentRow_, model_->rowCount() - 1);
    list_->selectionModel()->setCurrentIndex(model_->index(*row), QItemSelectionModel::NoUpdate);
}

// Shows the list when there is at least one row, and the empty page otherwise.
void ActivityArea::updateContent() {
    content_->setCurrentIndex(model_->rowCount() > 0 ? 0 : 1);
}

}  // namespace tarnwick
