// SPDX-License-Identifier: GPL-3.0-or-later
// The application's one window: the menu bar with the application's commands around the main view.
#pragma once

#include <QMainWindow>

class QAction;

namespace tarnwick {

class Commerce;
class MainView;
class Prompter;
class Workspace;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Workspace& workspace, Commerce& commerce, Prompter& prompter, QWidget* parent = nullptr);

    MainView* view() const { return view_; }
    QAction* connectAction() const { return connect_; }
    QAction* refreshAction() const { return refresh_; }
    QAction* undoAction() const { return undo_; }
    QAction* settingsAction() const { return settings_; }
    QAction* aboutAction() const { return about_; }
    QAction* checkForUpdatesAction() const { return check_; }

    // Shows the window in front of the others, also when minimised: a second launch asks for this, with
    // the activation token the desktop gave that launch (Wayland compositors require one).
    void bringToFront(const QByteArray& activationToken = {});

    // The user-settings key of the window's size and place, kept for the next launch.
    static constexpr char geometryKey[] = "tarnwick.window-geometry";

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void rememberGeometry();
    void followLastAction();
    void checkForUpdates();
    void showAbout();

    Workspace& w_;
    Commerce& commerce_;
    Prompter& prompter_;
    MainView* view_;
    QAction* connect_;
    QAction* refresh_;
    QAction* undo_;
    QAction* settings_;
    QAction* about_;
    QAction* check_;
};

}  // namespace tarnwick
