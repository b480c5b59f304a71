// The folder chooser: Qt's own directory dialog, starting in Downloads, with the workspace's message
// shown inside it (a window title alone is cut short by most window managers).
#pragma once

#include "workspace/workspace.h"

#include <QFileDialog>

#include <memory>
#include <optional>

class QWidget;

namespace tarnwick {

// The dialog for one panel, not yet shown: a directory-only QFileDialog whose accept button reads the
// panel's prompt, with the panel's message as plain text above the file view.
std::unique_ptr<QFileDialog> makeFolderDialog(QWidget* parent, const FolderPanel& panel);

// Runs the dialog; the chosen folder's path, or nothing when the user cancels.
std::optional<QString> chooseFolder(QWidget* parent, const FolderPanel& panel);

}  // namespace tarnwick
