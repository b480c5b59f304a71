// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser: the desktop's own (GTK's, KDE's or the portal's, which also grants a sandboxed app
// access to the folder), or Qt's where the desktop offers none. It starts in Downloads with the
// panel's prompt on its accept button; the desktop's chooser cannot show a message of ours, so the
// window shows it while the chooser is open (see MainView::chooseFolder).
#pragma once

#include "workspace/workspace.h"

#include <QFileDialog>

#include <memory>
#include <optional>

class QWidget;

namespace tarnwick {

// The dialog for one panel, not yet shown: a directory-only QFileDialog titled with the panel's message,
// whose accept button reads the panel's prompt.
std::unique_ptr<QFileDialog> makeFolderDialog(QWidget* parent, const FolderPanel& panel);

// Runs the dialog; the chosen folder's path, or nothing when the user cancels.
std::optional<QString> chooseFolder(QWidget* parent, const FolderPanel& panel);

}  // namespace tarnwick
