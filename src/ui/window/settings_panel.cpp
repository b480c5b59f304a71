// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/settings_panel.h"

#include "ui/appearance.h"
#include "ui/art/brand.h"
#include "ui/build_settings.h"
#include "ui/look.h"
#include "ui/palette.h"
#include "ui/prompter.h"
#include "ui/text_style.h"
#include "ui/update/commerce.h"
#include "ui/widgets/symbol_label.h"
#include "workspace/display_name.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

// The pattern is translated before the numbers are filled in, so translators see %1 and %2. The
// fills go in order: capacityText(4, 2) reads "… 4 metadata workers · up to 2 concurrent content
// reads."
QString capacityText(int metadataWorkers, int contentReads) {
    return QCoreApplication::translate("SettingsPanel",
                                       "Reviews top-level local files. %1 metadata workers · up to %2 concurrent "
                                       "content reads.")
        .arg(metadataWorkers)
        .arg(contentReads);
}

// The sample is checked first, so the sample says "Sample inbox" even when a folder is also set.
// Only a real connected folder shows its path.
QString settingsFolderText(const Workspace& w) {
    if (w.sample()) return QCoreApplication::translate("SettingsPanel", "Sample inbox");
    if (!w.folder()) return QCoreApplication::translate("SettingsPanel", "No folder selected");
    return displayPath(*w.folder());
}

namespace {

// Plain text format makes a folder path or title that contains angle brackets show exactly as
// typed instead of being read as rich text.
QLabel* styledLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setTextColor(label, colour);
    return label;
}

}  // namespace

// Builds the sheet from top to bottom: header, updates, folder access, histories, actions, and
// then the optional appearance row. Every widget that depends on workspace or update state is left
// blank or default here and is filled in by showState at the end.
SettingsPanel::SettingsPanel(Workspace& w, Commerce& commerce, Prompter& prompter, QWidget* parent,
                             Appearance* appearance)
    : QDialog(parent), w_(w), commerce_(commerce), prompter_(prompter) {
    setObjectName(QStringLiteral("settingsPanel"));
    setWindowTitle(QCoreApplication::translate("SettingsPanel", "Settings"));
    // Window-modal blocks input only to the parent window, not to the whole application.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(Palette::settingsWidth);
    setApartFromWindow(this);

    auto* stack = new QVBoxLayout(this);
    const int inset = Palette::settingsInset;
    stack->setContentsMargins(inset, inset, inset, inset);
    stack->setSpacing(Palette::settingsSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(Palette::stackSpacing + 4);
    header->addWidget(new Brand(Palette::brandSize, this), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledLabel(QStringLiteral("Tarnwick"), styledFont(TextStyle::title2, QFont::DemiBold),
                                  Palette::ink(), this));
    titles->addWidget(
        styledLabel(QCoreApplication::translate("SettingsPanel", "Settings"), styledFont(TextStyle::body), Palette::muted(), this));
    header->addLayout(titles);
    header->addStretch();
    done_ = new QPushButton(QCoreApplication::translate("SettingsPanel", "Done"), this);
    // Without auto-default, the focused button does not become the dialog's default, so Return
    // does not press Done by accident.
    done_->setAutoDefault(false);
    // Escape closes the dialog through reject(), the same way as this button.
    connect(done_, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(done_, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    stack->addWidget(horizontalDivider(Palette::divider(), this));

    auto* updates = new QHBoxLayout;
    updates->addWidget(new SymbolLabel(QStringLiteral("arrow.triangle.2.circlepath"),
                                       QCoreApplication::translate("SettingsPanel", "Software updates"), styledFont(TextStyle::headline),
                                       Palette::ink(), Palette::symbolSize, this));
    updates->addStretch();
    version_ = styledLabel(versionText(buildSettings().shortVersion), styledFont(TextStyle::caption),
                           Palette::ink(), this);
    version_->setObjectName(QStringLiteral("version"));
    updates->addWidget(version_);
    stack->addLayout(updates);

    check_ = new QPushButton(QCoreApplication::translate("SettingsPanel", "Check for Updates…"), this);
    check_->setAutoDefault(false);
    // The button goes straight to Commerce. Whether it is visible or enabled is decided by
    // showState.
    connect(check_, &QPushButton::clicked, &commerce_, &Commerce::checkForUpdates);
    stack->addWidget(check_, 0, Qt::AlignLeft);
    noChannel_ = styledLabel(QCoreApplication::translate("SettingsPanel", "This preview has no published update channel."),
                             styledFont(TextStyle::callout), Palette::muted(), this);
    stack->addWidget(noChannel_);

    stack->addWidget(horizontalDivider(Palette::divider(), this));

    stack->addWidget(new SymbolLabel(QStringLiteral("folder"), QCoreApplication::translate("SettingsPanel", "Folder access"),
                                     styledFont(TextStyle::headline), Palette::ink(), Palette::symbolSize,
                                     this));
    // Empty for now; showState writes the folder text and rewrites it whenever the sample or
    // folder changes.
    folder_ = styledLabel(QString(), styledFont(TextStyle::caption), Palette::ink(), this);
    folder_->setObjectName(QStringLiteral("folderText"));
    folder_->setWordWrap(true);
    // Selectable and able to take focus, so a keyboard user can reach the path and copy it.
    folder_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    folder_->setFocusPolicy(Qt::StrongFocus);
    stack->addWidget(folder_);
    // The lanes are static, so this text is set once and is never refreshed by showState.
    capacity_ = styledLabel(capacityText(Workspace::metadataLanes(), Workspace::contentLanes()),
                            styledFont(TextStyle::callout), Palette::ink(), this);
    capacity_->setWordWrap(true);
    stack->addWidget(capacity_);

    histories_ = new QCheckBox(QCoreApplication::translate("SettingsPanel", "Read browser download histories"), this);
    histories_->setObjectName(QStringLiteral("readHistories"));
    histories_->setToolTip(
        QStringLiteral("Find where a file came from in Firefox and Chromium download histories when the file "
                       "carries no recorded source."));
    // showState sets the box from the workspace, which emits toggled. The comparison keeps that
    // echo from calling setReadsHistories with the value the workspace already has.
    connect(histories_, &QCheckBox::toggled, &w_, [this](bool on) {
        if (on != w_.readsHistories()) w_.setReadsHistories(on);
    });
    stack->addWidget(histories_);
    historiesNote_ = styledLabel(
        QStringLiteral(
            "Shows where a file came from when the file records no source. Turning this off forgets "
            "every source found there, on screen and in the local index."),
        styledFont(TextStyle::callout), Palette::muted(), this);
    historiesNote_->setObjectName(QStringLiteral("readHistoriesNote"));
    historiesNote_->setWordWrap(true);
    stack->addWidget(historiesNote_);


    auto* actions = new QHBoxLayout;
    // The pause button has no text until showState chooses "Pause" or "Resume" from the paused
    // flag.
    pause_ = new QPushButton(this);
    pause_->setAutoDefault(false);
    connect(pause_, &QPushButton::clicked, &w_, &Workspace::togglePause);
    actions->addWidget(pause_);
    forget_ = new QPushButton(QCoreApplication::translate("SettingsPanel", "Forget folder…"), this);
    forget_->setAutoDefault(false);
    connect(forget_, &QPushButton::clicked, this, &SettingsPanel::askToForget);
    actions->addWidget(forget_);
    actions->addStretch();
    stack->addLayout(actions);

    // Without an appearance, this whole row is skipped and appearance_ stays null.
    if (appearance) {
        stack->addWidget(horizontalDivider(Palette::divider(), this));
        auto* row = new QHBoxLayout;
        // The title is the box's sibling: assistive technologies find a label for a box among its siblings.
        row->setSpacing(Palette::stackSpacing);
        row->addWidget(new SymbolView(QStringLiteral("circle.lefthalf.filled"), Palette::ink(), Palette::symbolSize, this));
        auto* title = styledLabel(QCoreApplication::translate("SettingsPanel", "Appearance"), styledFont(TextStyle::headline), Palette::ink(), this);
        row->addWidget(title);
        row->addStretch();
        appearance_ = new QComboBox(this);
        appearance_->setObjectName(QStringLiteral("appearance"));
        appearance_->addItem(QCoreApplication::translate("SettingsPanel", "Follow the system"), int(AppearanceChoice::system));
        appearance_->addItem(QCoreApplication::translate("SettingsPanel", "Light"), int(AppearanceChoice::light));
        appearance_->addItem(QCoreApplication::translate("SettingsPanel", "Dark"), int(AppearanceChoice::dark));
        // Like every choice in the window, the box is named by its current item and labelled by its title.
        title->setBuddy(appearance_);
        // Finds the row whose data matches the current choice. For example, dark maps to the third
        // item, so the index is 2.
        const auto showChoice = [this, appearance] {
            appearance_->setCurrentIndex(appearance_->findData(int(appearance->choice())));
        };
        showChoice();
        connect(appearance, &Appearance::choiceChanged, this, showChoice);
        // Activated fires only on a user's pick, not on setCurrentIndex. Because of that,
        // showChoice never writes its own update back into the appearance.
        connect(appearance_, &QComboBox::activated, this, [this, appearance](int index) {
            appearance->setChoice(static_cast<AppearanceChoice>(appearance_->itemData(index).toInt()));
        });
        row->addWidget(appearance_);
        stack->addLayout(row);
    }

    // Each of these signals triggers a full showState. The order they arrive in does not matter,
    // because it recomputes everything.
    for (auto signal : {&Workspace::sampleChanged, &Workspace::folderChanged, &Workspace::pausedChanged,
                        &Workspace::actingChanged, &Workspace::readsHistoriesChanged})
        connect(&w_, signal, this, &SettingsPanel::showState);
    connect(&commerce_, &Commerce::canCheckChanged, this, &SettingsPanel::showState);
    // Called once here so the sheet shows the current state before any signal arrives.
    showState();
}

void SettingsPanel::showState() {
    // Whether a controller exists decides which one of the two shows: the check button or the
    // no-channel note.
    check_->setVisible(commerce_.hasController());
    check_->setEnabled(commerce_.canCheck());
    noChannel_->setVisible(!commerce_.hasController());

    folder_->setText(settingsFolderText(w_));
    pause_->setText(w_.paused() ? QCoreApplication::translate("SettingsPanel", "Resume monitoring") : QCoreApplication::translate("SettingsPanel", "Pause monitoring"));
    // Forgetting makes no sense for the sample, so the button is hidden there. It is also disabled
    // while the workspace is acting.
    forget_->setVisible(!w_.sample());
    forget_->setEnabled(!w_.acting());
    histories_->setChecked(w_.readsHistories());
}

void SettingsPanel::askToForget() {
    // Guards against a second confirmation while the first is still open, for example from a
    // double click.
    if (forgetting_) return;
    forgetting_ = true;
    Prompt prompt;
    prompt.title = QCoreApplication::translate("SettingsPanel", "Forget this folder?");
    prompt.text = QStringLiteral(
        "This clears saved access, the local index and Undo history for this folder. Your files stay where "
        "they are.");
    prompt.buttons = {QCoreApplication::translate("SettingsPanel", "Cancel"), QCoreApplication::translate("SettingsPanel", "Forget folder")};
    // Return must not forget by accident: Cancel is both the default and the escape answer.
    prompt.defaultButton = 0;
    prompt.escapeButton = 0;
    prompt.icon = QMessageBox::Warning;
    // The answer can come after the sheet has been destroyed; the QPointer then reads null and the
    // callback does nothing.
    QPointer<SettingsPanel> self(this);
    prompter_.ask(this, prompt, [self](int answer) {
        if (!self) return;
        // Cleared before the answer is checked, so after Cancel the user can ask again.
        self->forgetting_ = false;
        // Index 1 is "Forget folder" in the buttons list; Cancel (0) and Escape leave everything
        // as it was.
        if (answer != 1) return;
        self->w_.forgetFolder();
        // Closes the sheet the same way as Done and Escape.
        self->reject();
    });
}

}  // namespace tarnwick
