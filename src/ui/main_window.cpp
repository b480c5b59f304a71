#include "ui/main_window.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>

namespace tarnwick {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Tarnwick"));
    setObjectName(QStringLiteral("library"));
    setMinimumSize(minimumContentSize);
    resize(defaultSize);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("Quit"), QKeySequence::Quit, qApp, &QApplication::quit);

    auto* placeholder = new QLabel(this);
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);
}

}  // namespace tarnwick
