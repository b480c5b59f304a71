// The application's one window. Its content arrives with the views; for now it is the frame with
// the commands that drive the workspace.
#pragma once

#include <QMainWindow>

namespace tarnwick {

class Workspace;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1050, 660};
    static constexpr QSize minimumContentSize{875, 555};

    explicit MainWindow(Workspace& workspace, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    Workspace& w_;
};

}  // namespace tarnwick
