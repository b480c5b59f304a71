// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own view state: the two choices that belong to the window, not to the workspace.
// Lives as long as the main window; the window keeps the order for the next launch.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace tarnwick {

// The file list's orders: the workspace's ("Newest"), by name ("Name"), biggest first ("Largest").
enum class SortOrder { newest, name, largest };
// "Newest", "Name", "Largest": the sort switch's title, and the order's stored form.
QString sortOrderText(SortOrder order);
std::optional<SortOrder> sortOrderFromText(const QString& text);
// The same title in the user's language, for the switch itself.
QString sortOrderTitle(SortOrder order);

class ViewState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The user's explicit choice to show (true) or hide (false) the inspector; nothing means automatic.
    const std::optional<bool>& inspectorOverride() const { return inspectorOverride_; }
    void setInspectorOverride(std::optional<bool> value) {
        inspectorOverride_ = value;
        emit inspectorOverrideChanged();
    }

    SortOrder sortOrder() const { return sortOrder_; }
    void setSortOrder(SortOrder order) {
        sortOrder_ = order;
        emit sortOrderChanged();
    }
    // Whether the list is in name order; setting false goes back to the workspace's order.
    bool sortName() const { return sortOrder_ == SortOrder::name; }
    void setSortName(bool value) { setSortOrder(value ? SortOrder::name : SortOrder::newest); }

signals:
    void inspectorOverrideChanged();
    void sortOrderChanged();

private:
    std::optional<bool> inspectorOverride_;
    SortOrder sortOrder_ = SortOrder::newest;
};

}  // namespace tarnwick
