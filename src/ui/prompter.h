// SPDX-License-Identifier: GPL-3.0-or-later
// The one seam through which the window shows alerts and confirmations, so that tests can answer
// them without a dialog. Every prompt is window-modal and asynchronous: no nested event loop.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tarnwick {

struct Prompt {
    QString title;
    QString text;
    QStringList buttons;    // left to right as the platform places them; at least one
    int defaultButton = 0;  // index into buttons: what Return presses
    int escapeButton = -1;  // index into buttons: what Escape or closing the dialog means (-1: none)
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool destructive = false;  // the default button does something that cannot simply be taken back
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows the prompt over `parent` and calls `done` once with the index of the button pressed, or
    // with escapeButton when the dialog is dismissed otherwise.
    virtual void ask(QWidget* parent, const Prompt& prompt, std::function<void(int)> done) = 0;
};

// The real dialogs: a window-modal QMessageBox.
class MessageBoxPrompter : public Prompter {
public:
    void ask(QWidget* parent, const Prompt& prompt, std::function<void(int)> done) override;
};

}  // namespace tarnwick
