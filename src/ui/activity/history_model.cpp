// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/activity/history_model.h"

#include "ui/display_text.h"
#include "ui/rules/rule_texts.h"
#include "workspace/display_name.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QLocale>

namespace tarnwick {

namespace {

// Upper-cases the first character of each run of non-space characters and leaves every other
// character as it is, so "put back" becomes "Put Back" and a leading space still lets the next
// letter be capitalised.
QString capitalisedWords(const std::string& state) {
    QString text = QString::fromStdString(state);
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            text[i] = text[i].toUpper();
            wordStart = false;
        }
    }
    return text;
}

}  // namespace

QString historyDetails(const MoveRecord& record) {
    // A file in the freedesktop Trash sits in its "files" folder; the place to name is the Trash.
    const bool inTrash = record.isTrashMove() && record.destination != record.item.url;
    const QString place =
        inTrash ? QCoreApplication::translate("HistoryModel", "Trash") : displayName(record.destination.parent());
    const QString details =
        QStringLiteral("%1 · %2 · %3").arg(capitalisedWords(record.state), place, dateText(record.date));
    // A move a tidy rule made says which one, in the rule's own words.
    if (record.rule) return details + QStringLiteral(" · ") + ruleMarkText(QString::fromStdString(*record.rule));
    return details;
}

QString undoWholeActionText(int files) {
    // %Ln picks the translation's plural form for `files` and writes the number in the locale's
    // format.
    return QCoreApplication::translate("HistoryModel", "Undo the whole action (%Ln files)", nullptr, files);
}

HistoryModel::HistoryModel(Workspace& w, QObject* parent) : QAbstractListModel(parent), w_(w) {
    connect(&w_, &Workspace::historyChanged, this, [this] {
        // The caches are marked stale between begin and end of the reset, so the first lookup
        // after it rebuilds them from the new history.
        beginResetModel();
        rowsReady_ = false;
        endResetModel();
    });
    connect(&w_, &Workspace::actingChanged, this, [this] {
        // Only the enabled state depends on whether the workspace is acting, so one dataChanged
        // over all rows replaces a reset; an empty list is skipped because index(-1) is invalid.
        if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {UndoEnabledRole});
    });
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(w_.history().size());
}

const MoveRecord* HistoryModel::record(int row) const {
    // Out-of-range rows, including -1 from an invalid index, give nullptr rather than reading past
    // the history.
    if (row < 0 || row >= rowCount()) return nullptr;
    return &w_.history()[static_cast<std::size_t>(row)];
}

// One pass fills both caches: rows_ maps each record id to its row, and restorableByAction_ counts
// restorable records per action; an action with three records, two of them restorable, counts 2.
// They are mutable because const lookups build them.
void HistoryModel::prepare() const {
    if (rowsReady_) return;
    rows_.clear();
    restorableByAction_.clear();
    rows_.reserve(w_.history().size());
    for (std::size_t i = 0; i < w_.history().size(); ++i) {
        const MoveRecord& record = w_.history()[i];
        // emplace keeps the first row when an id appears twice.
        rows_.emplace(record.id, static_cast<int>(i));
        if (record.action && record.isRestorable()) ++restorableByAction_[*record.action];
    }
    rowsReady_ = true;
}

std::optional<int> HistoryModel::rowOf(const RecordId& id) const {
    prepare();
    const auto found = rows_.find(id);
    if (found == rows_.end()) return std::nullopt;
    return found->second;
}

int HistoryModel::actionFiles(int row) const {
    const MoveRecord* r = record(row);
    // A record without an action returns 0 before prepare, so no rebuild is needed for it.
    if (!r || !r->action) return 0;
    prepare();
    const auto found = restorableByAction_.find(*r->action);
    return found == restorableByAction_.end() ? 0 : found->second;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    const MoveRecord* r = record(index.row());
    if (!r || index.parent().isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return displayName(r->item.url);
        case Qt::AccessibleTextRole:
            // The accessible text joins the name and the caption so a screen reader hears both.
            return displayName(r->item.url) + QStringLiteral(", ") + historyDetails(*r);
        case DetailsRole:
            return historyDetails(*r);
        case KindRole:
            return static_cast<int>(r->item.kind);
        case UndoRole:
            return r->isRestorable();
        case UndoEnabledRole:
            return r->isRestorable() && !w_.acting();
        case ActionFilesRole:
            return actionFiles(index.row());
        default:
            return {};
    }
}

}  // namespace tarnwick
