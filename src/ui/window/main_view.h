// The content of the application's window: the sidebar, and the main area with the header bar, the
// hero band and the section's content. It also presents what the workspace asks for at window level:
// the settings sheet while `settings` is true and an alert while `problem` holds a message.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tarnwick {

class ActionNotice;
class Commerce;
class HeaderBar;
class HeroBand;
class Prompter;
class SettingsPanel;
class Sidebar;
class ViewState;
class Workspace;

class MainView : public QWidget {
    Q_OBJECT
public:
    MainView(Workspace& w, Commerce& commerce, Prompter& prompter, QWidget* parent = nullptr);

    Sidebar* sidebar() const { return sidebar_; }
    HeaderBar* headerBar() const { return header_; }
    HeroBand* heroBand() const { return hero_; }
    QWidget* content() const { return content_; }
    ViewState& viewState() const { return *view_; }
    // The note after an action, at the foot of the section's content.
    ActionNotice* actionNotice() const { return notice_; }
    // The settings sheet while it is shown.
    SettingsPanel* settingsPanel() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followSettings();
    void followProblem();

    Workspace& w_;
    Commerce& commerce_;
    Prompter& prompter_;
    ViewState* view_;
    Sidebar* sidebar_;
    HeaderBar* header_;
    HeroBand* hero_;
    QWidget* content_;
    ActionNotice* notice_;
    QPointer<SettingsPanel> sheet_;
    // The message the alert on screen shows, while one is shown.
    std::optional<QString> alerting_;
};

}  // namespace tarnwick
