// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/activity/history_accessible.h"

#include "ui/activity/history_delegate.h"
#include "ui/activity/history_list_view.h"
#include "ui/activity/history_model.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>
#include <QWindow>

#include <unordered_map>

namespace tarnwick {

namespace {

// Moves a rectangle from viewport coordinates to screen coordinates and keeps its size.
QRect toGlobal(const HistoryListView& list, const QRect& local) {
    return QRect(list.viewport()->mapToGlobal(local.topLeft()), local.size());
}

// What a row's interface and its button's interface share: the list and the record, found by its id
// so that the interface stays with its record when newer ones push it down, and the answers that are
// the same for both (neither has an object of its own, relations, or editable text).
class RecordInterface : public QAccessibleInterface {
public:
    // list_ is a QPointer, so it becomes null when the list is destroyed; index() then returns an
    // invalid index instead of touching freed memory.
    RecordInterface(HistoryListView* list, RecordId id) : list_(list), id_(std::move(id)) {}

    // The row is looked up again on every call. The result is invalid when the list is gone or the
    // record has left the model.
    QModelIndex index() const {
        if (!list_) return {};
        const auto* model = static_cast<const HistoryModel*>(list_->model());
        const auto row = model->rowOf(id_);
        return row ? model->index(*row) : QModelIndex();
    }
    HistoryListView* list() const { return list_; }

    // The interface turns invalid as soon as its record is no longer in the model.
    bool isValid() const override { return index().isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // A record scrolled out of the list's view is there but not seen.
    void markScrolledAway(QAccessible::State& state, const QModelIndex& at) const {
        // visualRect() is in viewport coordinates, so it is compared with the viewport's own
        // rectangle.
        if (!list_->viewport()->rect().intersects(list_->visualRect(at))) {
            state.invisible = true;
            state.offscreen = true;
        }
    }

    QPointer<HistoryListView> list_;
    RecordId id_;
};

// A leaf push button with no children. Its press action is reached through interface_cast.
class UndoAccessible : public RecordInterface, public QAccessibleActionInterface {
public:
    using RecordInterface::RecordInterface;

    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Defined after HistoryListAccessible, because it asks that interface for the row.
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? QCoreApplication::translate("HistoryDelegate", "Undo") : QString();
    }
    // Asks undoRect() with the list's layout direction, so the reported place matches the mirrored
    // button in a right-to-left layout.
    QRect rect() const override {
        const QModelIndex at = index();
        return at.isValid() ? toGlobal(*list_, HistoryDelegate::undoRect(list_->visualRect(at), list_->layoutDirection())) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    // The button reads as disabled when its record is gone or undo is not enabled. Visibility is
    // checked only for a record that is still present.
    QAccessible::State state() const override {
        QAccessible::State state;
        const QModelIndex at = index();
        state.disabled = !at.isValid() || !at.data(HistoryModel::UndoEnabledRole).toBool();
        if (at.isValid()) markScrolledAway(state, at);
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    // The press action is listed only while undo is enabled; otherwise the list of actions is
    // empty.
    QStringList actionNames() const override {
        const QModelIndex at = index();
        if (!at.isValid() || !at.data(HistoryModel::UndoEnabledRole).toBool()) return {};
        return {pressAction()};
    }
    // Emits the same signal as the Return key, so ActivityArea::undo() applies its usual guards.
    void doAction(const QString& action) override {
        const QModelIndex at = index();
        if (action == pressAction() && at.isValid()) emit list_->undoPressed(at);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A list item whose action interface offers undoing the whole action, and whose one child is the
// Undo button.
class RowAccessible : public RecordInterface, public QAccessibleActionInterface {
public:
    using RecordInterface::RecordInterface;

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    // What the row's menu offers: the whole action it was part of, when there is more than this file.
    QStringList actionNames() const override {
        const QModelIndex at = index();
        if (!at.isValid() || !at.data(HistoryModel::UndoEnabledRole).toBool()) return {};
        const int files = at.data(HistoryModel::ActionFilesRole).toInt();
        // With 3 files this gives one name from undoWholeActionText(3); with 1 file it gives none.
        return files > 1 ? QStringList{undoWholeActionText(files)} : QStringList{};
    }
    // Acts only on a name that is offered right now, so a name that went stale after undo was
    // disabled does nothing. The signal leads to ActivityArea::undoAction().
    void doAction(const QString& action) override {
        const QModelIndex at = index();
        if (at.isValid() && actionNames().contains(action)) emit list_->undoActionPressed(at);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    // The row owns the button interface it registered and removes it from the registry with
    // itself.
    ~RowAccessible() override {
        if (undo_) QAccessible::deleteAccessibleInterface(undo_);
    }

    // x and y are screen coordinates, and the button's rect() is in screen coordinates too.
    QAccessibleInterface* childAt(int x, int y) const override {
        QAccessibleInterface* undo = child(0);
        return undo && undo->rect().contains(x, y) ? undo : nullptr;
    }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
    // The count follows UndoRole, whether the button is shown, not whether it is enabled; a
    // disabled button is still a child.
    int childCount() const override { return index().data(HistoryModel::UndoRole).toBool() ? 1 : 0; }
    // The button interface is made only on first request, then registered and kept by its id.
    // undo_ is mutable because child() is const.
    QAccessibleInterface* child(int i) const override {
        if (i != 0 || childCount() == 0) return nullptr;
        if (!undo_) undo_ = QAccessible::registerAccessibleInterface(new UndoAccessible(list_, id_));
        return QAccessible::accessibleInterface(undo_);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return undo_ && child == QAccessible::accessibleInterface(undo_) ? 0 : -1;
    }
    // The name is the row's AccessibleTextRole text.
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? index().data(Qt::AccessibleTextRole).toString() : QString();
    }
    QRect rect() const override {
        const QModelIndex at = index();
        return at.isValid() ? toGlobal(*list_, list_->visualRect(at)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    // Focused only while the list has focus and this row is the current one.
    QAccessible::State state() const override {
        QAccessible::State state;
        const QModelIndex at = index();
        if (!at.isValid()) return state;
        state.focusable = true;
        state.focused = list_->hasFocus() && list_->currentIndex() == at;
        markScrolledAway(state, at);
        return state;
    }

private:
    // 0 until the button interface has been made.
    mutable QAccessible::Id undo_ = 0;
};

// Replaces the list's default interface. Children are kept by record id, not by row, so a client
// keeps the same object for a record when rows shift.
class HistoryListAccessible : public QAccessibleWidget {
public:
    explicit HistoryListAccessible(HistoryListView* list) : QAccessibleWidget(list, QAccessible::List) {}
    // Removes every row interface registered so far; each row in turn removes its button.
    ~HistoryListAccessible() override {
        for (const auto& [record, id] : rows_) QAccessible::deleteAccessibleInterface(id);
    }

    HistoryListView* list() const { return static_cast<HistoryListView*>(widget()); }
    const HistoryModel* model() const { return static_cast<const HistoryModel*>(list()->model()); }

    // Reports every row, although row interfaces are made only when asked for.
    int childCount() const override { return model()->rowCount(); }
    // Returns the cached interface for the record now at `row`, or registers a new one. The map
    // grows only with the rows clients ask about.
    QAccessibleInterface* child(int row) const override {
        const MoveRecord* record = model()->record(row);
        if (!record) return nullptr;
        auto found = rows_.find(record->id);
        if (found == rows_.end()) {
            const QAccessible::Id id =
                QAccessible::registerAccessibleInterface(new RowAccessible(list(), record->id));
            found = rows_.emplace(record->id, id).first;
        }
        return QAccessible::accessibleInterface(found->second);
    }
    // Other interface types can be passed in, hence the dynamic_cast. A row whose record has gone
    // yields the invalid index's row, -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const RowAccessible*>(child);
        return row && row->list() == list() ? row->index().row() : -1;
    }
    // Screen coordinates are mapped into the viewport before the row is found.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex at = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? child(at.row()) : nullptr;
    }
    // A row counts as the focus child only while the list itself has focus.
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = list()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    // Every row interface handed out so far, by record; they live as long as the list.
    mutable std::unordered_map<RecordId, QAccessible::Id> rows_;
};

// The button's parent is the row interface of its record. If the record has gone, it is the list
// interface, or null when there is no list.
QAccessibleInterface* UndoAccessible::parent() const {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(list_);
    const QModelIndex at = index();
    return list && at.isValid() ? list->child(at.row()) : list;
}

// Answers only for HistoryListView objects. For any other object it returns nullptr, so Qt goes on
// to its other factories.
QAccessibleInterface* historyFactory(const QString&, QObject* object) {
    if (auto* list = qobject_cast<HistoryListView*>(object)) return new HistoryListAccessible(list);
    return nullptr;
}

}  // namespace

// The static local is initialised exactly once, and C++ makes that initialisation thread-safe.
// Every list constructor can call this, but the factory is installed a single time.
void installHistoryAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(historyFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace tarnwick
