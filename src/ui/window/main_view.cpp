// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/main_view.h"

#include "ui/palette.h"
#include "ui/prompter.h"
#include "ui/text_style.h"
#include "ui/rules/rule_texts.h"
#include "ui/view_state.h"
#include "ui/widgets/symbol_label.h"
#include "ui/widgets/action_notice.h"
#include "ui/widgets/view_parts.h"
#include "ui/window/folder_chooser.h"
#include "ui/window/header_bar.h"
#include "ui/window/hero_band.h"
#include "ui/window/section_content.h"
#include "ui/window/settings_panel.h"
#include "ui/window/sidebar.h"
#include "workspace/display_name.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QSettings>
#include <QPainter>
#include <QVBoxLayout>

namespace tarnwick {

namespace {

// White text on the accent: it has to be seen next to the chooser the desktop opened over the window.
class ChooserMessage : public QLabel {
public:
    // The message starts hidden and is shown only while MainView::chooseFolder waits on the
    // chooser.
    explicit ChooserMessage(QWidget* parent) : QLabel(parent) {
        setObjectName(QStringLiteral("folderChooserMessage"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFont(styledFont(TextStyle::body, QFont::DemiBold));
        setContentsMargins(Palette::heroPaddingH, Palette::heroPaddingV, Palette::heroPaddingH, Palette::heroPaddingV);
        setTextColor(this, Qt::white);
        hide();
    }

protected:
    // The accent is filled first, so the label's own painting draws the text over it.
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).fillRect(rect(), Palette::accentFill());
        QLabel::paintEvent(event);
    }
};

}  // namespace

MainView::MainView(Workspace& w, Commerce& commerce, Prompter& prompter, QWidget* parent)
    : QWidget(parent), w_(w), commerce_(commerce), prompter_(prompter), view_(new ViewState(this)) {
    setObjectName(QStringLiteral("mainView"));
    // The file list's order is kept for the next launch, like the age filter.
    {
        // A missing or unreadable stored value gives no order, and the view keeps its default
        // sort.
        const QSettings settings(QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick"));
        if (auto order = sortOrderFromText(settings.value(sortKey).toString())) view_->setSortOrder(*order);
    }
    // Each change of order is written at once, under the same organisation and application names
    // it is read from.
    connect(view_, &ViewState::sortOrderChanged, this, [this] {
        QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick")).setValue(sortKey, sortOrderText(view_->sortOrder()));
    });
    setMinimumSize(Palette::windowMinimumSize);

    // The sidebar sits on the left. The column to its right takes stretch 1, so it receives all
    // extra width.
    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    sidebar_ = new Sidebar(w_, this);
    frame->addWidget(sidebar_);

    auto* main = new QVBoxLayout;
    main->setSpacing(0);
    // The chooser message is first in the column, above the header bar, so it appears at the top
    // of the main area.
    chooserMessage_ = new ChooserMessage(this);
    main->addWidget(chooserMessage_);
    header_ = new HeaderBar(w_, this);
    main->addWidget(header_);
    main->addWidget(divider(this));
    hero_ = new HeroBand(w_, this);
    main->addWidget(hero_);
    main->addWidget(divider(this));
    content_ = makeSectionContent(w_, *view_, prompter_, this);
    // Stretch 1 gives the section content all the spare height; the other parts keep their own
    // heights.
    main->addWidget(content_, 1);
    notice_ = new ActionNotice(this);
    main->addWidget(notice_);
    frame->addLayout(main, 1);

    connect(&w_, &Workspace::settingsChanged, this, &MainView::followSettings);
    connect(&w_, &Workspace::problemChanged, this, &MainView::followProblem);
    connect(&w_, &Workspace::lastActionChanged, this, &MainView::followLastAction);
    connect(&w_, &Workspace::restoreOfferChanged, this, &MainView::followRestoreOffer);
    // The notice's undo request goes straight to the workspace, which undoes its last action.
    connect(notice_, &ActionNotice::undoRequested, &w_, &Workspace::undoLastAction);
}

SettingsPanel* MainView::settingsPanel() const {
    // This stays null until followSettings opens the settings panel.
    return sheet_;
}

std::optional<QString> MainView::chooseFolder(const FolderPanel& panel) {
    chooserMessage_->setText(panel.message);
    chooserMessage_->show();
    // The chooser runs a nested event loop, and the view may be deleted while it is open. The
    // message is hidden only if the view still exists, and the chosen path is returned either way.
    QPointer<MainView> self(this);
    std::optional<QString> chosen = tarnwick::chooseFolder(window(), panel);
    if (self) chooserMessage_->hide();
    return chosen;
}

void MainView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The workspace runs its start-up once; later calls do nothing.
    w_.start();
    // Whatever was asked for before the window appeared is presented now.
    followSettings();
    followProblem();
    followRestoreOffer();
}

void MainView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Palette::paper());
}

void MainView::followSettings() {
    if (!isVisible()) return;
    if (w_.settings() && !sheet_) {
        // The sheet is parented to the top-level window and gets the view's appearance_.
        // WA_DeleteOnClose deletes it once it closes.
        sheet_ = new SettingsPanel(w_, commerce_, prompter_, window(), appearance_);
        sheet_->setAttribute(Qt::WA_DeleteOnClose);
        // However the sheet closes (Done, Escape, after forgetting), the flag goes back to false.
        connect(sheet_, &QDialog::finished, this, [this] {
            if (w_.settings()) w_.setSettings(false);
        });
        sheet_->open();
    } else if (!w_.settings() && sheet_) {
        // Rejecting the sheet fires finished, and the handler above then finds the flag already
        // false.
        sheet_->reject();
    }
}

void MainView::followProblem() {
    // alerting_ holds the text of the open alert, so only one alert is shown at a time. A problem
    // that arrives meanwhile is handled in the callback.
    if (!isVisible() || alerting_ || !w_.problem()) return;
    alerting_ = *w_.problem();
    Prompt prompt;
    prompt.title = QStringLiteral("Tarnwick");
    prompt.text = *alerting_;
    prompt.buttons = {QCoreApplication::translate("MainView", "OK")};
    prompt.defaultButton = 0;
    prompt.escapeButton = 0;
    prompt.icon = QMessageBox::Warning;
    QPointer<MainView> self(this);
    // The prompter answers through a callback, and the view may be gone by then; self is checked
    // first.
    prompter_.ask(window(), prompt, [self](int) {
        if (!self) return;
        // alerting_ is cleared before any follow-up, or the guard in the recursive followProblem
        // call would return at once.
        const std::optional<QString> shown = std::exchange(self->alerting_, std::nullopt);
        // A message that replaced the one on screen while the alert was open is shown next rather than
        // cleared unseen.
        if (self->w_.problem() && self->w_.problem() != shown) {
            self->followProblem();
            return;
        }
        // The problem is cleared only when it is still the one the user just acknowledged.
        self->w_.setProblem(std::nullopt);
    });
}

// Worked case: 1 gives "1 file". 1234 gives "1,234 files" in a locale that groups by thousands,
// because QLocale formats the count.
QString actionNoticeText(const ActionReport& report) {
    const QString files = report.files == 1 ? QStringLiteral("1 file")
                                            : QStringLiteral("%1 files").arg(QLocale().toString(report.files));
    // Any report from a rule is worded by ruleNoticeText, and the file count above goes unused.
    if (report.rule || report.rules > 0) return ruleNoticeText(report);
    switch (report.filing) {
        case Filing::trash:
            return files + QStringLiteral(" moved to the Trash");
        case Filing::archive:
            return files + QStringLiteral(" archived");
        case Filing::file:
            break;
    }
    // Filing::file leaves the switch and reaches this line, as does any value the switch does not
    // return for.
    return files + QStringLiteral(" filed by type");
}

// A report present shows the notice; no report dismisses it.
void MainView::followLastAction() {
    if (const auto& report = w_.lastAction())
        notice_->present(actionNoticeText(*report), true);
    else
        notice_->dismiss();
}

void MainView::followRestoreOffer() {
    // offering_ works like alerting_: one restore prompt at a time, and none while the view is
    // hidden.
    if (!isVisible() || offering_ || !w_.restoreOffer()) return;
    offering_ = true;
    // The offer is copied so the callback can tell whether the workspace still holds this same
    // offer.
    const RestoreOffer offer = *w_.restoreOffer();
    Prompt prompt;
    prompt.title = QStringLiteral("Tarnwick");
    // Both names are plain text in the box, as every file name the window shows.
    prompt.text = QStringLiteral("A file named %1 is already in %2. Restore this one as %3?")
                      .arg(offer.name, w_.folder() ? displayName(*w_.folder()) : QStringLiteral("the folder"),
                           offer.freeName);
    prompt.buttons = {QStringLiteral("Restore as %1").arg(offer.freeName), QStringLiteral("Cancel")};
    prompt.defaultButton = 0;
    prompt.escapeButton = 1;
    QPointer<MainView> self(this);
    prompter_.ask(window(), prompt, [self, offer](int button) {
        if (!self) return;
        self->offering_ = false;
        // Only this offer is cleared; a different one set while the prompt was open stays in the
        // workspace.
        if (self->w_.restoreOffer() == offer) self->w_.setRestoreOffer(std::nullopt);
        // Button 0 is "Restore as …". Cancel and Escape give button 1, which only clears the
        // offer.
        if (button == 0) self->w_.restoreMove(offer.record, true);
    });
}

}  // namespace tarnwick
