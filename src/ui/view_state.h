// The window's own view state: the two choices that belong to the window, not to the workspace.
// Lives as long as the main window; not persisted.
#pragma once

#include <QObject>

#include <optional>

namespace tarnwick {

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

    // File-list order: false = the workspace's order ("Newest"), true = by name ("Name").
    bool sortName() const { return sortName_; }
    void setSortName(bool value) {
        sortName_ = value;
        emit sortNameChanged();
    }

signals:
    void inspectorOverrideChanged();
    void sortNameChanged();

private:
    std::optional<bool> inspectorOverride_;
    bool sortName_ = false;
};

}  // namespace tarnwick
