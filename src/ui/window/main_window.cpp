// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window/main_window.h"

#include "ui/build_settings.h"
#include "ui/palette.h"
#include "ui/prompter.h"
#include "ui/update/commerce.h"
#include "ui/window/main_view.h"
#include "workspace/workspace.h"

#include <QCoreApplication>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QSettings>

namespace tarnwick {

MainWindow::MainWindow(Workspace& workspace, Commerce& commerce, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), w_(workspace), commerce_(commerce), prompter_(prompter) {
    setWindowTitle(QStringLiteral("Tarnwick"));
    setObjectName(QStringLiteral("library"));
    view_ = new MainView(w_, commerce_, prompter_, this);
    setCentralWidget(view_);
    resize(Palette::windowDefaultSize);
    // Where the user left it; Qt moves a window that would fall outside today's screens back onto one.
    restoreGeometry(QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick")).value(geometryKey).toByteArray());
    // Quit ends the application without closing its windows first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::rememberGeometry);

    QMenu* file = menuBar()->addMenu(QCoreApplication::translate("MainWindow", "&File"));
    connect_ = file->addAction(QCoreApplication::translate("MainWindow", "Connect Folder…"), QKeySequence(Qt::CTRL | Qt::Key_O), &w_,
                               &Workspace::chooseFolder);
    refresh_ = file->addAction(QCoreApplication::translate("MainWindow", "Refresh Inbox"), QKeySequence(Qt::CTRL | Qt::Key_R), &w_,
                               &Workspace::refresh);
    // F5 as in every file manager and browser, besides the menu's own Ctrl+R.
    refresh_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::Key_F5)});
    file->addSeparator();
    settings_ = file->addAction(QCoreApplication::translate("MainWindow", "Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), this,
                                [this] { w_.setSettings(true); });
    settings_->setMenuRole(QAction::PreferencesRole);
    file->addSeparator();
    file->addAction(QCoreApplication::translate("MainWindow", "Quit"), QKeySequence::Quit, qApp, &QApplication::quit)
        ->setMenuRole(QAction::QuitRole);

    QMenu* edit = menuBar()->addMenu(QCoreApplication::translate("MainWindow", "&Edit"));
    // The last action as a whole, as the notice after it offers. A text field with the keyboard keeps
    // Ctrl+Z for its own text.
    undo_ = edit->addAction(QCoreApplication::translate("MainWindow", "Undo"), QKeySequence::Undo, &w_,
                            &Workspace::undoLastAction);
    connect(&w_, &Workspace::lastActionChanged, this, &MainWindow::followLastAction);
    connect(&w_, &Workspace::actingChanged, this, &MainWindow::followLastAction);
    followLastAction();

    QMenu* help = menuBar()->addMenu(QCoreApplication::translate("MainWindow", "&Help"));
    about_ = help->addAction(QCoreApplication::translate("MainWindow", "About Tarnwick"), this, &MainWindow::showAbout);
    about_->setMenuRole(QAction::AboutRole);
    check_ = help->addAction(QCoreApplication::translate("MainWindow", "Check for Updates…"), this, &MainWindow::checkForUpdates);
    check_->setMenuRole(QAction::ApplicationSpecificRole);
    // Disabled exactly while a checker exists and cannot start a check; without one the command leads to
    // the settings, which explain the update state.
    const auto followCanCheck = [this] {
        check_->setEnabled(!commerce_.hasController() || commerce_.canCheck());
    };
    connect(&commerce_, &Commerce::canCheckChanged, this, followCanCheck);
    followCanCheck();
}

void MainWindow::checkForUpdates() {
    if (commerce_.hasController())
        commerce_.checkForUpdates();
    else
        w_.setSettings(true);
}

void MainWindow::showAbout() {
    Prompt prompt;
    prompt.title = QCoreApplication::translate("MainWindow", "About Tarnwick");
    prompt.text = QStringLiteral("Tarnwick\n") + versionText(buildSettings().shortVersion);
    prompt.buttons = {QCoreApplication::translate("MainWindow", "OK")};
    prompt.escapeButton = 0;
    prompter_.ask(this, prompt, [](int) {});
}

void MainWindow::followLastAction() {
    const auto& last = w_.lastAction();
    undo_->setText(last ? QStringLiteral("Undo ") + QString::fromUtf8(rawValue(last->filing).data(),
                                                                       static_cast<qsizetype>(rawValue(last->filing).size()))
                        : QStringLiteral("Undo"));
    undo_->setEnabled(last && !w_.acting());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    rememberGeometry();
    QMainWindow::closeEvent(event);
}

void MainWindow::rememberGeometry() {
    QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick")).setValue(geometryKey, saveGeometry());
}

void MainWindow::bringToFront(const QByteArray& activationToken) {
    // Qt's Wayland plugin hands the compositor the token it finds in the environment when the window
    // asks to be activated, and then clears it.
    if (!activationToken.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

}  // namespace tarnwick
