// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/folder_chooser.h"

namespace tarnwick {

std::unique_ptr<QFileDialog> makeFolderDialog(QWidget* parent, const FolderPanel& panel) {
    // The panel's message becomes the dialog's caption, and its start folder becomes the directory
    // the dialog opens in.
    auto dialog = std::make_unique<QFileDialog>(parent, panel.message, panel.startFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, panel.prompt);
    return dialog;
}

std::optional<QString> chooseFolder(QWidget* parent, const FolderPanel& panel) {
    const auto dialog = makeFolderDialog(parent, panel);
    // exec blocks in a local event loop. A cancel and an accept with nothing selected both give
    // nullopt. The dialog is deleted when the unique_ptr leaves scope.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

}  // namespace tarnwick
