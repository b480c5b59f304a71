// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/section_content.h"

#include "ui/activity/activity_area.h"
#include "ui/files/file_area.h"
#include "ui/files/filing_confirmation.h"
#include "workspace/workspace.h"

#include <QStackedWidget>

namespace tarnwick {

QWidget* makeSectionContent(Workspace& w, ViewState& view, Prompter& prompter, QWidget* parent) {
    auto* content = new QStackedWidget(parent);
    content->setObjectName(QStringLiteral("sectionContent"));
    auto* files = new FileArea(w, view, content);
    auto* activity = new ActivityArea(w, content);
    content->addWidget(files);
    content->addWidget(activity);
    // The confirmation lives with the area whose buttons ask for it; it asks over the whole window.
    new FilingConfirmation(w, prompter, content);
    const auto follow = [&w, content, files, activity] {
        content->setCurrentWidget(w.section() == Section::activity ? static_cast<QWidget*>(activity) : files);
    };
    QObject::connect(&w, &Workspace::sectionChanged, content, follow);
    follow();
    return content;
}

}  // namespace tarnwick
