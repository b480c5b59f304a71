// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/action_notice.h"

#include "ui/palette.h"
#include "ui/text_style.h"

#include <QCoreApplication>
#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace tarnwick {

// Built hidden, with its text, Undo and Dismiss in one row; nothing shows until present is called.
ActionNotice::ActionNotice(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("actionNotice"));
    setAccessibleName(QCoreApplication::translate("ActionNotice", "Notice"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    // The hero band colour goes into the frame's own palette as Window, the role
    // autoFillBackground paints.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Palette::heroBand());
    setPalette(colours);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Palette::actionBarPadding, 6, Palette::actionBarPadding, 6);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("actionNoticeText"));
    // It can hold a file name: never markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(styledFont(TextStyle::body));
    row->addWidget(label_, 1);
    undo_ = new QPushButton(QCoreApplication::translate("ActionNotice", "Undo"), this);
    undo_->setObjectName(QStringLiteral("actionNoticeUndo"));
    row->addWidget(undo_);
    close_ = new QPushButton(QCoreApplication::translate("ActionNotice", "Dismiss"), this);
    close_->setObjectName(QStringLiteral("actionNoticeDismiss"));
    row->addWidget(close_);

    countdown_ = new QTimer(this);
    countdown_->setSingleShot(true);
    connect(countdown_, &QTimer::timeout, this, &ActionNotice::expire);
    // The notice hides before undoRequested goes out, so a handler that presents a new notice is
    // not hidden again afterwards.
    connect(undo_, &QPushButton::clicked, this, [this] {
        dismiss();
        emit undoRequested();
    });
    connect(close_, &QPushButton::clicked, this, &ActionNotice::dismiss);
    hide();
}

void ActionNotice::present(const QString& text, bool undoable) {
    label_->setText(text);
    setAccessibleDescription(text);
    undo_->setVisible(undoable);
    show();
    // Starting a running timer restarts it, so presenting again while shown gives the new text the
    // full shownFor period.
    countdown_->start(shownFor);
    // Heard without moving the keyboard's place: the user may be in the middle of the list.
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
}

void ActionNotice::dismiss() {
    countdown_->stop();
    // The keyboard was in the notice: it goes back to the window rather than nowhere.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    if (hadFocus && parentWidget()) parentWidget()->setFocus(Qt::OtherFocusReason);
}

void ActionNotice::expire() {
    if (underMouse() || isAncestorOf(QApplication::focusWidget())) {
        // Restarting with no argument reuses the shownFor interval, so an attended notice is
        // checked again a full period later and never expires while the pointer or keyboard is in
        // it.
        countdown_->start();
        return;
    }
    dismiss();
}

}  // namespace tarnwick
