// The application's one window. Its content arrives with the workspace; for now it is the frame.
#pragma once

#include <QMainWindow>

namespace tarnwick {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1050, 660};
    static constexpr QSize minimumContentSize{875, 555};

    explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace tarnwick
