#include "ui/window/folder_chooser.h"

#include <QGridLayout>
#include <QLabel>

#include <vector>

namespace tarnwick {

namespace {

// Moves every item of Qt's dialog grid one row down and puts the message in the free top row.
void putAboveTheFileView(QGridLayout* grid, QLabel* label) {
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> placed;
    while (grid->count() > 0) {
        Placed p{};
        grid->getItemPosition(0, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        p.item = grid->takeAt(0);
        placed.push_back(p);
    }
    const int columns = grid->columnCount();
    grid->addWidget(label, 0, 0, 1, columns);
    for (const Placed& p : placed) grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
}

}  // namespace

std::unique_ptr<QFileDialog> makeFolderDialog(QWidget* parent, const FolderPanel& panel) {
    auto dialog = std::make_unique<QFileDialog>(parent, panel.message, panel.startFolder);
    // Qt's own dialog, so the message can be shown inside it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, panel.prompt);
    auto* message = new QLabel(panel.message, dialog.get());
    message->setObjectName(QStringLiteral("folderChooserMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) putAboveTheFileView(grid, message);
    return dialog;
}

std::optional<QString> chooseFolder(QWidget* parent, const FolderPanel& panel) {
    const auto dialog = makeFolderDialog(parent, panel);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

}  // namespace tarnwick
