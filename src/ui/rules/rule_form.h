// SPDX-License-Identifier: GPL-3.0-or-later
// The small form that makes or edits one tidy rule. Every change is shown at once: the rule in plain
// words, and the files it would take, which the file list below lists.
#pragma once

#include "workspace/tidy_rule.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnwick {

class Workspace;

class RuleForm : public QWidget {
    Q_OBJECT
public:
    RuleForm(Workspace& w, QWidget* parent = nullptr);

    // Shows the rule for editing, at `position` among the rules (in place of the rule there when
    // `replaces`), and starts its preview.
    void edit(const Rule& rule, int position, bool replaces);
    // The rule as the form shows it now.
    Rule rule() const;

    QLineEdit* nameField() const { return name_; }
    QComboBox* kindField() const { return kind_; }
    QLineEdit* hostField() const { return host_; }
    QComboBox* nameTestField() const { return nameTest_; }
    QLineEdit* nameTextField() const { return nameText_; }
    QComboBox* ageField() const { return age_; }
    QDoubleSpinBox* sizeField() const { return size_; }
    QComboBox* sizeUnitField() const { return sizeUnit_; }
    QCheckBox* extraCopyField() const { return extraCopy_; }
    QComboBox* actionField() const { return action_; }
    QLineEdit* folderField() const { return folder_; }
    QCheckBox* automaticField() const { return automatic_; }
    QLabel* summary() const { return summary_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    // The user saved the rule (it has no problem) or left the form.
    void saved(const tarnwick::Rule& rule, int position, bool replaces);
    void cancelled();

private:
    void changed();
    void showTakes();

    Workspace& w_;
    int position_ = 0;
    bool replaces_ = false;
    bool filling_ = false;
    QLineEdit* name_;
    QComboBox* kind_;
    QLineEdit* host_;
    QComboBox* nameTest_;
    QLineEdit* nameText_;
    QComboBox* age_;
    QDoubleSpinBox* size_;
    QComboBox* sizeUnit_;
    QCheckBox* extraCopy_;
    QComboBox* action_;
    QLineEdit* folder_;
    QCheckBox* automatic_;
    QLabel* summary_;
    QLabel* problem_;
    QPushButton* save_;
    QPushButton* cancel_;
};

}  // namespace tarnwick
