// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/section_content.h"

#include "ui/activity/activity_area.h"
#include "ui/files/file_area.h"
#include "ui/files/filing_confirmation.h"
#include "ui/rules/rules_panel.h"
#include "workspace/workspace.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace tarnwick {

QWidget* makeSectionContent(Workspace& w, ViewState& view, Prompter& prompter, QWidget* parent) {
    auto* content = new QStackedWidget(parent);
    content->setObjectName(QStringLiteral("sectionContent"));
    // The file sections and the rules share one file list; the rules' own part sits above it.
    auto* files = new QWidget(content);
    auto* column = new QVBoxLayout(files);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* rules = new RulesPanel(w, prompter, files);
    column->addWidget(rules);
    column->addWidget(new FileArea(w, view, files), 1);
    auto* activity = new ActivityArea(w, content);
    content->addWidget(files);
    content->addWidget(activity);
    // The confirmation lives with the area whose buttons ask for it; it asks over the whole window.
    new FilingConfirmation(w, prompter, content);
    const auto follow = [&w, content, files, activity, rules] {
        rules->setVisible(w.section() == Section::rules);
        content->setCurrentWidget(w.section() == Section::activity ? static_cast<QWidget*>(activity) : files);
    };
    QObject::connect(&w, &Workspace::sectionChanged, content, follow);
    follow();
    return content;
}

}  // namespace tarnwick
