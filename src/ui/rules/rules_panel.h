// SPDX-License-Identifier: GPL-3.0-or-later
// The Rules section's own part, above the usual file list: the folder's rules in their order, each in
// plain words with what it would move now, the buttons that add, edit, order, remove and apply them,
// and the form a rule is made in. The file list below lists the chosen rule's files.
#pragma once

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace tarnwick {

class Prompter;
class RuleForm;
class Workspace;

class RulesPanel : public QWidget {
    Q_OBJECT
public:
    RulesPanel(Workspace& w, Prompter& prompter, QWidget* parent = nullptr);

    QTreeWidget* list() const { return list_; }
    RuleForm* form() const { return form_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }
    QPushButton* applyButton() const { return apply_; }

    // Opens the form on a new rule, placed after the others.
    void addRule();
    // Opens the form on the chosen rule.
    void editRule();
    // Asks before the rules move anything: the usual confirmation, listing what each rule would move.
    void applyRules();

private:
    void showRules();
    void showCounts();
    void followChoice();
    void closeForm();
    void showForm(bool shown);
    void moveChosen(int by);
    int chosen() const;

    Workspace& w_;
    Prompter& prompter_;
    QWidget* listPage_;
    QTreeWidget* list_;
    RuleForm* form_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* remove_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* apply_;
    bool asking_ = false;
    bool showing_ = false;
};

}  // namespace tarnwick
