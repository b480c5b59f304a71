// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/rules/rule_form.h"

#include "ui/display_text.h"
#include "ui/rules/rule_texts.h"
#include "workspace/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace tarnwick {

namespace {

// Byte multipliers for the entries of sizeUnit_, in its order (kB, MB, GB, decimal). edit() picks
// an index from this table and rule() multiplies by the entry at the combo's index, so the two
// must stay in step.
constexpr std::array<qint64, 3> sizeUnits{1000, 1000 * 1000, 1000 * 1000 * 1000};

}  // namespace

// Every field's change runs changed(), which rebuilds the rule, updates the problem line and the
// Save button, and sends the draft to the workspace. The workspace's preview signal runs
// showTakes(), which redraws the summary.
RuleForm::RuleForm(Workspace& w, QWidget* parent) : QWidget(parent), w_(w) {
    setObjectName(QStringLiteral("ruleForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    column->addLayout(form);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("ruleName"));
    form->addRow(QCoreApplication::translate("Rules", "&Name:"), name_);

    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("ruleKind"));
    kind_->addItem(QCoreApplication::translate("Rules", "Any kind"));
    // Index 0 means no kind, so allKinds[i] sits at index i + 1. edit() adds 1 and rule()
    // subtracts 1.
    for (Kind kind : allKinds) kind_->addItem(kindTitle(kind));
    form->addRow(QCoreApplication::translate("Rules", "&Kind:"), kind_);

    host_ = new QLineEdit(this);
    host_->setObjectName(QStringLiteral("ruleHost"));
    host_->setPlaceholderText(QCoreApplication::translate("Rules", "Any source, or a site such as bank.example"));
    form->addRow(QCoreApplication::translate("Rules", "&From:"), host_);

    auto* nameRow = new QHBoxLayout;
    nameTest_ = new QComboBox(this);
    nameTest_->setObjectName(QStringLiteral("ruleNameTest"));
    // Index 0 is read as NameTest::contains and index 1 as NameTest::pattern, in both edit() and
    // rule().
    nameTest_->addItem(QCoreApplication::translate("Rules", "contains"));
    nameTest_->addItem(QCoreApplication::translate("Rules", "matches the pattern"));
    nameTest_->setAccessibleName(QCoreApplication::translate("Rules", "How the file name is compared"));
    nameText_ = new QLineEdit(this);
    nameText_->setObjectName(QStringLiteral("ruleNameText"));
    nameText_->setPlaceholderText(QCoreApplication::translate("Rules", "Any name; a pattern such as *.pdf"));
    nameRow->addWidget(nameTest_);
    nameRow->addWidget(nameText_, 1);
    auto* nameLabel = new QLabel(QCoreApplication::translate("Rules", "File na&me:"), this);
    nameLabel->setBuddy(nameText_);
    form->addRow(nameLabel, nameRow);

    age_ = new QComboBox(this);
    age_->setObjectName(QStringLiteral("ruleAge"));
    // edit() uses the numeric value of rule.olderThan as the index, and rule() reads allAgeFilters
    // at the index. Each filter's value must therefore equal its place in allAgeFilters.
    for (AgeFilter filter : allAgeFilters) age_->addItem(ageFilterTitle(filter));
    form->addRow(QCoreApplication::translate("Rules", "&Age:"), age_);

    auto* sizeRow = new QHBoxLayout;
    size_ = new QDoubleSpinBox(this);
    size_->setObjectName(QStringLiteral("ruleSize"));
    // Zero is the "Any size" value: rule() leaves largerThan unset for it. One decimal lets 1.5 MB
    // be entered, which becomes 1500000 bytes.
    size_->setRange(0, 999999);
    size_->setDecimals(1);
    size_->setSpecialValueText(QCoreApplication::translate("Rules", "Any size"));
    sizeUnit_ = new QComboBox(this);
    sizeUnit_->setObjectName(QStringLiteral("ruleSizeUnit"));
    sizeUnit_->addItems({QStringLiteral("kB"), QStringLiteral("MB"), QStringLiteral("GB")});
    // A new rule starts in MB.
    sizeUnit_->setCurrentIndex(1);
    sizeUnit_->setAccessibleName(QCoreApplication::translate("Rules", "Size unit"));
    sizeRow->addWidget(size_, 1);
    sizeRow->addWidget(sizeUnit_);
    auto* sizeLabel = new QLabel(QCoreApplication::translate("Rules", "&Larger than:"), this);
    sizeLabel->setBuddy(size_);
    form->addRow(sizeLabel, sizeRow);

    extraCopy_ = new QCheckBox(QCoreApplication::translate("Rules", "Only e&xtra copies of duplicate files"), this);
    extraCopy_->setObjectName(QStringLiteral("ruleExtraCopy"));
    // An empty label puts the check box in the field column, under the inputs.
    form->addRow(QString(), extraCopy_);

    action_ = new QComboBox(this);
    action_->setObjectName(QStringLiteral("ruleAction"));
    // These four entries are matched to RuleAction by position: edit() casts rule.action to an
    // index, and rule() reads allRuleActions at the index. The order here must match both.
    action_->addItem(QCoreApplication::translate("Rules", "File by type"));
    action_->addItem(QCoreApplication::translate("Rules", "File into a folder"));
    action_->addItem(QCoreApplication::translate("Rules", "Archive"));
    action_->addItem(QCoreApplication::translate("Rules", "Move to Trash"));
    form->addRow(QCoreApplication::translate("Rules", "&Then:"), action_);

    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("ruleFolder"));
    folder_->setPlaceholderText(QCoreApplication::translate("Rules", "A folder inside the connected folder, such as Filed/Bank"));
    form->addRow(QCoreApplication::translate("Rules", "F&older:"), folder_);

    automatic_ = new QCheckBox(
        QCoreApplication::translate("Rules", "Apply by &itself to files that arrive or age into it"), this);
    automatic_->setObjectName(QStringLiteral("ruleAutomatic"));
    form->addRow(QString(), automatic_);

    // The rule in plain words and what it takes now; a screen reader hears it change.
    summary_ = new QLabel(this);
    // The summary is filled only by showTakes(), so it stays empty until the workspace first
    // reports a preview.
    summary_->setObjectName(QStringLiteral("ruleSummary"));
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    column->addWidget(summary_);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("ruleProblem"));
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    // Hidden until changed() finds a problem; it shows and hides together with the Save button's
    // disabled state.
    problem_->hide();
    column->addWidget(problem_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(QCoreApplication::translate("Rules", "Cancel"), this);
    cancel_->setObjectName(QStringLiteral("ruleCancel"));
    save_ = new QPushButton(QCoreApplication::translate("Rules", "Save Rule"), this);
    save_->setObjectName(QStringLiteral("ruleSave"));
    save_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    // Plain text everywhere, as every label that may show a name or an address.
    for (QLabel* label : findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);

    // Text, index, value and toggle changes all go to the same changed() slot.
    for (QLineEdit* field : {name_, host_, nameText_, folder_})
        connect(field, &QLineEdit::textChanged, this, &RuleForm::changed);
    for (QComboBox* field : {kind_, nameTest_, age_, sizeUnit_, action_})
        connect(field, &QComboBox::currentIndexChanged, this, &RuleForm::changed);
    connect(size_, &QDoubleSpinBox::valueChanged, this, &RuleForm::changed);
    for (QCheckBox* field : {extraCopy_, automatic_}) connect(field, &QCheckBox::toggled, this, &RuleForm::changed);
    // The count in the summary comes from the workspace's preview of the draft, so it is redrawn
    // when that preview changes, not when a field changes.
    connect(&w_, &Workspace::previewChanged, this, &RuleForm::showTakes);
    // Checks ruleProblem again before emitting, so saved only ever carries a rule without a
    // problem. The position_ and replaces_ it sends are the ones the last edit() stored.
    connect(save_, &QPushButton::clicked, this, [this] {
        const Rule made = rule();
        if (ruleProblem(made)) return;
        emit saved(made, position_, replaces_);
    });
    connect(cancel_, &QPushButton::clicked, this, &RuleForm::cancelled);
    // Return in any text field presses Save, going through the same check.
    for (QLineEdit* field : {name_, host_, nameText_, folder_})
        connect(field, &QLineEdit::returnPressed, save_, &QPushButton::click);
}

// While filling_ is set, changed() returns at once. Without it, each setter below would validate
// and preview a half-filled rule. Instead the rule is checked and previewed once, at the end.
void RuleForm::edit(const Rule& rule, int position, bool replaces) {
    position_ = position;
    replaces_ = replaces;
    filling_ = true;
    name_->setText(rule.name);
    // A rule without a kind selects "Any kind" at index 0; otherwise the kind's value is shifted
    // past that entry.
    kind_->setCurrentIndex(rule.kind ? static_cast<int>(*rule.kind) + 1 : 0);
    host_->setText(rule.host);
    nameTest_->setCurrentIndex(rule.nameTest == NameTest::pattern ? 1 : 0);
    nameText_->setText(rule.nameText);
    age_->setCurrentIndex(static_cast<int>(rule.olderThan));
    if (rule.largerThan) {
        // The largest unit that shows the size in whole or tenths.
        int unit = 0;
        // Scans from GB down to kB. Example: 2,500,000 bytes is below 1e9 but at least 1e6, so the
        // unit is MB and the box shows 2.5. Below 1000 bytes the unit stays kB, so 500 bytes shows
        // 0.5.
        for (int u = static_cast<int>(sizeUnits.size()) - 1; u >= 0; --u) {
            if (*rule.largerThan >= sizeUnits[static_cast<std::size_t>(u)]) {
                unit = u;
                break;
            }
        }
        sizeUnit_->setCurrentIndex(unit);
        size_->setValue(static_cast<double>(*rule.largerThan) / static_cast<double>(sizeUnits[static_cast<std::size_t>(unit)]));
    } else {
        // Zero shows the special "Any size" text.
        size_->setValue(0);
    }
    extraCopy_->setChecked(rule.extraCopy);
    action_->setCurrentIndex(static_cast<int>(rule.action));
    folder_->setText(rule.folder);
    automatic_->setChecked(rule.automatic);
    // Cleared first, because changed() returns early while it is set.
    filling_ = false;
    changed();
}

// Builds the rule from the widgets alone. Text is trimmed, and the host goes through typedHost.
// The std::max(0, …) guards turn the -1 index of a combo with no current item into the first
// entry.
Rule RuleForm::rule() const {
    Rule rule;
    rule.name = name_->text().trimmed();
    if (kind_->currentIndex() > 0) rule.kind = allKinds[static_cast<std::size_t>(kind_->currentIndex() - 1)];
    rule.host = typedHost(host_->text());
    rule.nameText = nameText_->text().trimmed();
    rule.nameTest = nameTest_->currentIndex() == 1 ? NameTest::pattern : NameTest::contains;
    rule.olderThan = allAgeFilters[static_cast<std::size_t>(std::max(0, age_->currentIndex()))];
    // llround gives a whole byte count even where the product of a tenth and the unit is not exact
    // in a double. Example: 1.5 in MB gives 1500000.
    if (size_->value() > 0)
        rule.largerThan = std::llround(size_->value() *
                                       static_cast<double>(sizeUnits[static_cast<std::size_t>(std::max(0, sizeUnit_->currentIndex()))]));
    rule.extraCopy = extraCopy_->isChecked();
    rule.action = allRuleActions[static_cast<std::size_t>(std::max(0, action_->currentIndex()))];
    // Only "File into a folder" keeps the folder text; any other action gets an empty folder, even
    // if the hidden field still holds text.
    if (rule.action == RuleAction::fileInto) rule.folder = folder_->text().trimmed();
    rule.automatic = automatic_->isChecked();
    return rule;
}

void RuleForm::changed() {
    if (filling_) return;
    const Rule now = rule();
    // The folder field can only be edited for the one action that uses it.
    folder_->setEnabled(now.action == RuleAction::fileInto);
    // The summary shows as the name's placeholder, so a rule left unnamed still shows what it
    // does.
    name_->setPlaceholderText(ruleSummary(now));
    const auto problem = ruleProblem(now);
    problem_->setText(problem.value_or(QString()));
    problem_->setVisible(problem.has_value());
    // Save stays disabled as long as ruleProblem returns a message.
    save_->setEnabled(!problem);
    // The position and replace flag let the workspace weigh the draft where it would stand among
    // the other rules.
    w_.previewDraft(now, position_, replaces_);
}

void RuleForm::showTakes() {
    // Skips the work when neither the form nor its parent shows it.
    if (!isVisible() && !isVisibleTo(parentWidget())) return;
    summary_->setText(ruleSummary(rule()) + QStringLiteral("\n") +
                      QCoreApplication::translate("Rules", "Would move now: %1").arg(ruleTakesText(w_.previewTakes())));
    // The same two lines are given as the accessible name.
    summary_->setAccessibleName(summary_->text());
}

}  // namespace tarnwick
