// SPDX-License-Identifier: GPL-3.0-or-later
// The content of the application's window: the sidebar, and the main area with the header bar, the
// hero band and the section's content. It also presents what the workspace asks for at window level:
// the settings sheet while `settings` is true and an alert while `problem` holds a message.
#pragma once

#include "workspace/workspace.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace tarnwick {

class Appearance;
class ActionNotice;
class Commerce;
class HeaderBar;
class HeroBand;
class Prompter;
class SettingsPanel;
class Sidebar;
class ViewState;
class Workspace;

struct ActionReport;

// "11 files moved to the Trash": what the notice after an action says.
QString actionNoticeText(const ActionReport& report);

class MainView : public QWidget {
    Q_OBJECT
public:
    MainView(Workspace& w, Commerce& commerce, Prompter& prompter, QWidget* parent = nullptr);

    // The user-settings key of the file list's order ("Newest", "Name" or "Largest").
    static constexpr char sortKey[] = "tarnwick.sort-order";

    Sidebar* sidebar() const { return sidebar_; }
    HeaderBar* headerBar() const { return header_; }
    HeroBand* heroBand() const { return hero_; }
    QWidget* content() const { return content_; }
    ViewState& viewState() const { return *view_; }
    // The note after an action, at the foot of the section's content.
    ActionNotice* actionNotice() const { return notice_; }
    // The settings sheet while it is shown.
    SettingsPanel* settingsPanel() const;
    // Runs the folder chooser over the window, with the panel's message shown across the top of the main
    // area while it is open; the chosen folder, or nothing when the user cancels.
    std::optional<QString> chooseFolder(const FolderPanel& panel);
    // The strip that shows the chooser's message; hidden while no chooser is open.
    QLabel* chooserMessage() const { return chooserMessage_; }
    // What the settings sheet offers as the choice of light or dark; none until set.
    void setAppearance(Appearance* appearance) { appearance_ = appearance; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followSettings();
    void followProblem();
    void followLastAction();
    void followRestoreOffer();

    Workspace& w_;
    Commerce& commerce_;
    Prompter& prompter_;
    ViewState* view_;
    Sidebar* sidebar_;
    HeaderBar* header_;
    HeroBand* hero_;
    QWidget* content_;
    QLabel* chooserMessage_;
    ActionNotice* notice_;
    QPointer<SettingsPanel> sheet_;
    Appearance* appearance_ = nullptr;
    // The message the alert on screen shows, while one is shown.
    std::optional<QString> alerting_;
    bool offering_ = false;
};

}  // namespace tarnwick
