// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/header_bar.h"

#include "ui/palette.h"
#include "ui/text_style.h"
#include "ui/widgets/plain_button.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/symbol_label.h"
#include "workspace/display_name.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace tarnwick {

// The sample takes precedence over any folder. Without the sample and without a folder, the label
// reads "Local folder".
QString folderLabelText(const Workspace& w) {
    if (w.sample()) return QCoreApplication::translate("HeaderBar", "Sample inbox");
    if (!w.folder()) return QCoreApplication::translate("HeaderBar", "Local folder");
    return displayName(*w.folder());
}

HeaderBar::HeaderBar(Workspace& w, QWidget* parent) : QWidget(parent), w_(w) {
    setObjectName(QStringLiteral("headerBar"));
    setFixedHeight(Palette::headerHeight);
    // Qt passes a widget's palette on to its children, so the folder and status labels take the
    // muted colour without a call of their own.
    setTextColor(this, Palette::muted());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(Palette::headerPaddingH, 0, Palette::headerPaddingH, 0);
    layout->setSpacing(Palette::stackSpacing);

    layout->addWidget(new SymbolView(QStringLiteral("folder"), Palette::muted(), Palette::symbolSize, this));
    folder_ = new QLabel(this);
    folder_->setObjectName(QStringLiteral("folderLabel"));
    folder_->setTextFormat(Qt::PlainText);
    folder_->setFont(styledFont(TextStyle::body));
    layout->addWidget(folder_);
    layout->addStretch();

    spinner_ = new Spinner(this);
    layout->addWidget(spinner_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusLabel"));
    status_->setTextFormat(Qt::PlainText);
    status_->setFont(styledFont(TextStyle::caption));
    layout->addWidget(status_);

    refresh_ = new PlainButton(QStringLiteral("arrow.clockwise"), QString(), this);
    refresh_->setObjectName(QStringLiteral("refreshButton"));
    refresh_->setColor(Palette::muted());
    refresh_->setPadding(QMargins(4, 4, 4, 4));
    refresh_->setToolTipAndName(QCoreApplication::translate("HeaderBar", "Refresh folder"));
    // The click goes straight to the workspace. showState disables the button while scanning or
    // acting, so no refresh is asked for during either.
    connect(refresh_, &PlainButton::clicked, &w_, &Workspace::refresh);
    layout->addWidget(refresh_);

    // Every change the bar shows funnels into showState, which rewrites all its parts at once
    // rather than each signal updating one part.
    for (auto signal : {&Workspace::sampleChanged, &Workspace::folderChanged, &Workspace::scanningChanged,
                        &Workspace::actingChanged, &Workspace::pausedChanged, &Workspace::statusChanged})
        connect(&w_, signal, this, &HeaderBar::showState);
    // The first call sets the bar from the workspace's current state before any signal arrives.
    showState();
}

void HeaderBar::showState() {
    folder_->setText(folderLabelText(w_));
    // The spinner is visible and refresh is disabled during either kind of work.
    const bool busy = w_.scanning() || w_.acting();
    spinner_->setVisible(busy);
    // While monitoring is paused, the pause notice replaces whatever status the workspace reports.
    status_->setText(w_.paused() ? QCoreApplication::translate("HeaderBar", "Monitoring paused") : w_.status());
    // The indicator is named after what it waits for.
    spinner_->setAccessibleName(status_->text());
    refresh_->setEnabled(!busy);
}

}  // namespace tarnwick
