// SPDX-License-Identifier: GPL-3.0-or-later
// The bar at the top of the main area: which folder is shown, whether work is under way, the status
// line and the refresh button.
#pragma once

#include <QWidget>

class QLabel;

namespace tarnwick {

class PlainButton;
class Spinner;
class Workspace;

// "Sample inbox" for the sample, the folder's name for a connected folder, "Local folder" for none.
QString folderLabelText(const Workspace& w);

class HeaderBar : public QWidget {
    Q_OBJECT
public:
    explicit HeaderBar(Workspace& w, QWidget* parent = nullptr);

    QLabel* folderLabel() const { return folder_; }
    QLabel* statusLabel() const { return status_; }
    Spinner* spinner() const { return spinner_; }
    PlainButton* refreshButton() const { return refresh_; }

private:
    void showState();

    Workspace& w_;
    QLabel* folder_;
    Spinner* spinner_;
    QLabel* status_;
    PlainButton* refresh_;
};

}  // namespace tarnwick
