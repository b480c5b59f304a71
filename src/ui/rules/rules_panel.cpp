// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/rules/rules_panel.h"

#include "ui/prompter.h"
#include "ui/rules/rule_form.h"
#include "ui/rules/rule_texts.h"
#include "workspace/workspace.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

// Column indexes of list_, in the order of its header labels.
enum Column { titleColumn, takesColumn, byItselfColumn };

// Creates a parented push button with the given object name.
QPushButton* button(const QString& title, const char* name, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

}  // namespace

RulesPanel::RulesPanel(Workspace& w, Prompter& prompter, QWidget* parent)
    : QWidget(parent), w_(w), prompter_(prompter) {
    setObjectName(QStringLiteral("rulesPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    // The list and the form take turns; a hidden one takes no room from the file list below.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* listPage = new QWidget(this);
    listPage_ = listPage;
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    list_ = new QTreeWidget(listPage);
    list_->setObjectName(QStringLiteral("rulesList"));
    list_->setAccessibleName(QCoreApplication::translate("Rules", "Rules"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({QCoreApplication::translate("Rules", "Rule"),
                            QCoreApplication::translate("Rules", "Would move now"),
                            QCoreApplication::translate("Rules", "By itself")});
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(titleColumn, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(takesColumn, QHeaderView::ResizeToContents);
    list_->header()->setSectionResizeMode(byItselfColumn, QHeaderView::ResizeToContents);
    // The height cap keeps the list from pushing the file list below off the screen.
    list_->setMaximumHeight(140);
    listColumn->addWidget(list_);

    auto* buttons = new QHBoxLayout;
    add_ = button(QCoreApplication::translate("Rules", "New Rule…"), "addRule", listPage);
    edit_ = button(QCoreApplication::translate("Rules", "Edit…"), "editRule", listPage);
    remove_ = button(QCoreApplication::translate("Rules", "Remove"), "removeRule", listPage);
    up_ = button(QCoreApplication::translate("Rules", "Move Up"), "ruleUp", listPage);
    down_ = button(QCoreApplication::translate("Rules", "Move Down"), "ruleDown", listPage);
    apply_ = button(QCoreApplication::translate("Rules", "Apply Rules…"), "applyRules", listPage);
    for (QPushButton* b : {add_, edit_, remove_, up_, down_}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(apply_);
    listColumn->addLayout(buttons);
    layout->addWidget(listPage);

    // Starts hidden; showForm() shows either the form or the list page, never both.
    form_ = new RuleForm(w_, this);
    form_->hide();
    layout->addWidget(form_);

    connect(add_, &QPushButton::clicked, this, &RulesPanel::addRule);
    connect(edit_, &QPushButton::clicked, this, &RulesPanel::editRule);
    connect(list_, &QTreeWidget::itemActivated, this, [this] { editRule(); });
    // Works on a copy of the rules and hands it back; the rulesChanged signal then rebuilds the
    // list through showRules().
    connect(remove_, &QPushButton::clicked, this, [this] {
        const int index = chosen();
        if (index < 0) return;
        RuleList rules = w_.rules();
        rules.erase(rules.begin() + index);
        w_.setRules(std::move(rules));
    });
    // The list answers the keys of any list: Delete removes the chosen rule, Return edits it.
    auto* removeKey = new QShortcut(QKeySequence::Delete, list_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(removeKey, &QShortcut::activated, remove_, &QPushButton::click);
    connect(up_, &QPushButton::clicked, this, [this] { moveChosen(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveChosen(1); });
    connect(apply_, &QPushButton::clicked, this, &RulesPanel::applyRules);
    // followChoice() previews the newly chosen rule, except during a rebuild or while the form is
    // open.
    connect(list_, &QTreeWidget::currentItemChanged, this, &RulesPanel::followChoice);
    // The position is clamped to 0..size. A replace that is still in range overwrites that rule;
    // anything else is inserted. Example: a new rule saved at position == size is appended. The
    // form is closed before setRules, so the selection set at the end reaches followChoice instead
    // of being ignored as if the form were still open.
    connect(form_, &RuleForm::saved, this, [this](const Rule& rule, int position, bool replaces) {
        RuleList rules = w_.rules();
        position = std::clamp(position, 0, static_cast<int>(rules.size()));
        if (replaces && position < static_cast<int>(rules.size()))
            rules[static_cast<std::size_t>(position)] = rule;
        else
            rules.insert(rules.begin() + position, rule);
        closeForm();
        w_.setRules(std::move(rules));
        w_.previewRule(position);
        if (QTreeWidgetItem* item = list_->topLevelItem(position)) list_->setCurrentItem(item);
    });
    connect(form_, &RuleForm::cancelled, this, &RulesPanel::closeForm);
    connect(&w_, &Workspace::rulesChanged, this, &RulesPanel::showRules);
    connect(&w_, &Workspace::rulePlanChanged, this, &RulesPanel::showCounts);
    // These states decide whether Apply is enabled, so each one rechecks the buttons.
    for (auto signal : {&Workspace::actingChanged, &Workspace::verifyingChanged, &Workspace::folderChanged})
        connect(&w_, signal, this, &RulesPanel::showCounts);
    // Fills the list once at build time; rulesChanged keeps it current afterwards.
    showRules();
}

void RulesPanel::showForm(bool shown) {
    listPage_->setVisible(!shown);
    form_->setVisible(shown);
}

// Returns -1 when no row is current.
int RulesPanel::chosen() const {
    QTreeWidgetItem* item = list_->currentItem();
    return item ? list_->indexOfTopLevelItem(item) : -1;
}

// showing_ makes followChoice ignore the selection changes made by clear() and the refill, so the
// rebuild does not change the previewed rule. The previewed row is kept, clamped to the new
// length. Example: previewedRule 3 with two rules selects row 1, and -1 selects row 0. An empty
// list selects nothing.
void RulesPanel::showRules() {
    showing_ = true;
    const int keep = std::max(w_.previewedRule(), 0);
    list_->clear();
    for (const Rule& rule : w_.rules()) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(titleColumn, ruleTitle(rule));
        if (!rule.name.trimmed().isEmpty()) item->setToolTip(titleColumn, ruleSummary(rule));
        item->setText(byItselfColumn, rule.automatic ? QCoreApplication::translate("Rules", "Yes") : QString());
    }
    if (QTreeWidgetItem* item = list_->topLevelItem(std::min(keep, list_->topLevelItemCount() - 1)))
        list_->setCurrentItem(item);
    showing_ = false;
    showCounts();
}

// The plan may have fewer takes than the list has rows. Rows without a take show an empty
// RuleTakes, which reads "Nothing to move now".
void RulesPanel::showCounts() {
    const RulePlan& plan = w_.rulePlan();
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const RuleTakes none;
        const RuleTakes& takes =
            static_cast<std::size_t>(i) < plan.takes.size() ? plan.takes[static_cast<std::size_t>(i)] : none;
        list_->topLevelItem(i)->setText(takesColumn, ruleTakesText(takes));
    }
    const int index = chosen();
    // Apply is idle only when the workspace is not acting and no confirmation is open.
    const bool idle = !w_.acting() && !asking_;
    edit_->setEnabled(index >= 0);
    remove_->setEnabled(index >= 0);
    up_->setEnabled(index > 0);
    // Move Down needs a row below the chosen one; Move Up needs a row above it.
    down_->setEnabled(index >= 0 && index + 1 < list_->topLevelItemCount());
    // Apply also needs a connected folder and a plan with something in it.
    apply_->setEnabled(idle && w_.folder() && !plan.empty());
}

void RulesPanel::followChoice() {
    if (showing_) return;
    // While the form is open, the workspace previews the draft, so a selection change must not
    // replace that preview.
    if (form_->isVisibleTo(this)) return;
    w_.previewRule(chosen());
    showCounts();
}

// Swaps the chosen rule with its neighbour. Example: index 2 with by -1 swaps rules 2 and 1. A
// move past either end does nothing. The preview and the selection follow the rule to its new
// place.
void RulesPanel::moveChosen(int by) {
    const int index = chosen();
    const int to = index + by;
    RuleList rules = w_.rules();
    if (index < 0 || to < 0 || to >= static_cast<int>(rules.size())) return;
    std::swap(rules[static_cast<std::size_t>(index)], rules[static_cast<std::size_t>(to)]);
    w_.setRules(std::move(rules));
    w_.previewRule(to);
    if (QTreeWidgetItem* item = list_->topLevelItem(to)) list_->setCurrentItem(item);
}

void RulesPanel::addRule() {
    showForm(true);
    // A position equal to the rule count, with replaces false, makes the save append the rule.
    form_->edit(Rule{}, static_cast<int>(w_.rules().size()), false);
    form_->kindField()->setFocus(Qt::OtherFocusReason);
}

void RulesPanel::editRule() {
    const int index = chosen();
    if (index < 0) return;
    showForm(true);
    // replaces true makes the save overwrite the rule at this index.
    form_->edit(w_.rules()[static_cast<std::size_t>(index)], index, true);
    form_->nameField()->setFocus(Qt::OtherFocusReason);
}

// Hiding the form first lets the workspace preview the chosen rule again, in place of the draft.
void RulesPanel::closeForm() {
    showForm(false);
    w_.previewRule(chosen());
    list_->setFocus(Qt::OtherFocusReason);
}

// asking_ is set before the prompt so that showCounts disables Apply while the question is open.
// The choice is moved into the callback. The QPointer skips the callback if the panel is gone by
// the time it answers. Only button 0 applies the choice.
void RulesPanel::applyRules() {
    if (asking_ || w_.acting()) return;
    RuleChoice choice = w_.chosenByRules();
    if (choice.empty()) return;
    asking_ = true;
    showCounts();
    const Prompt prompt = rulesPrompt(choice, w_.rules());
    prompter_.ask(window(), prompt, [this, self = QPointer(this), choice = std::move(choice)](int button) mutable {
        if (!self) return;
        asking_ = false;
        if (button == 0) w_.applyRules(std::move(choice));
        showCounts();
    });
}

}  // namespace tarnwick
