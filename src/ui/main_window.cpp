/*
 * Builds the single window around a Workspace held by reference, so that workspace has to outlive
 * the window. The File menu actions call the workspace's slots directly. The central label mirrors
 * the workspace status. A reported problem is shown in a warning box and then cleared. The
 * workspace is started from showEvent rather than from the constructor.
 */
#include "ui/main_window.h"

#include "workspace/workspace.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>

namespace tarnwick {

MainWindow::MainWindow(Workspace& workspace, QWidget* parent) : QMainWindow(parent), w_(workspace) {
    setWindowTitle(QStringLiteral("Tarnwick"));
    setObjectName(QStringLiteral("library"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(QStringLiteral("Connect Folder…"), QKeySequence(Qt::CTRL | Qt::Key_O), &w_,
                    &Workspace::chooseFolder);
    file->addAction(QStringLiteral("Refresh Inbox"), QKeySequence(Qt::CTRL | Qt::Key_R), &w_,
                    &Workspace::refresh);
    file->addSeparator();
    file->addAction(tr("Quit"), QKeySequence::Quit, qApp, &QApplication::quit);

    auto* placeholder = new QLabel(this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
    // Called once here as well as on each statusChanged, so the label shows the current status
    // before the first change arrives.
    const auto showStatus = [this, placeholder] { placeholder->setText(w_.status()); };
    QObject::connect(&w_, &Workspace::statusChanged, placeholder, showStatus);
    showStatus();

    // Queued, so the warning opens only after the code that reported the problem has returned.
    // Clearing the problem after the box closes can lead to another problemChanged, and that one
    // returns early at the check below.
    QObject::connect(
        &w_, &Workspace::problemChanged, this,
        [this] {
            if (!w_.problem()) return;
            // warning() blocks in its own event loop until the user dismisses it, so the problem
            // is cleared only after it has been seen.
            QMessageBox::warning(this, QStringLiteral("Tarnwick"), *w_.problem());
            w_.setProblem(std::nullopt);
        },
        Qt::QueuedConnection);
}

// Runs on every show, not only the first, so start may be called more than once.
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The workspace guards against a second start.
    w_.start();
}

}  // namespace tarnwick
