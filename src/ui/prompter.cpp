// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/prompter.h"

#include "ui/look.h"

#include <QLabel>
#include <QPushButton>

namespace tarnwick {

void MessageBoxPrompter::ask(QWidget* parent, const Prompt& prompt, std::function<void(int)> done) {
    auto* box = new QMessageBox(prompt.icon, prompt.title, prompt.text, QMessageBox::NoButton, parent);
    // Texts quote file names and addresses that a web page chose: never read them as markup.
    box->setTextFormat(Qt::PlainText);
    setApartFromWindow(box);
    for (QLabel* label : box->findChildren<QLabel*>()) label->setOpenExternalLinks(false);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < prompt.buttons.size(); ++i) {
        const bool isEscape = i == prompt.escapeButton;
        QPushButton* button =
            box->addButton(prompt.buttons[i], isEscape ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        buttons << button;
        if (i == prompt.defaultButton) box->setDefaultButton(button);
        if (isEscape) box->setEscapeButton(button);
    }
    // finished() comes once for every way the box closes; the button clicked (if any) says which.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, buttons, escape = prompt.escapeButton, done = std::move(done)] {
                         const int index = static_cast<int>(buttons.indexOf(box->clickedButton()));
                         done(index >= 0 ? index : escape);
                     });
    box->open();
}

}  // namespace tarnwick
