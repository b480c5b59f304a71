// SPDX-License-Identifier: GPL-3.0-or-later
// The settings sheet: the product and its version, the state of software updates, the connected
// folder and the scanner's capacity, reading browser histories, pausing monitoring and forgetting
// the folder. Shown window-modal
// over the main window while the workspace's settings flag is true; closing it clears the flag.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tarnwick {

class Appearance;
class Commerce;
class Prompter;
class Workspace;

// The scanner's capacity as the panel words it.
QString capacityText(int metadataWorkers, int contentReads);
// "Sample inbox", the connected folder's full path, or "No folder selected".
QString settingsFolderText(const Workspace& w);

class SettingsPanel : public QDialog {
    Q_OBJECT
public:
    // Without an appearance the panel offers no choice of light or dark.
    SettingsPanel(Workspace& w, Commerce& commerce, Prompter& prompter, QWidget* parent,
                  Appearance* appearance = nullptr);

    QPushButton* doneButton() const { return done_; }
    QPushButton* pauseButton() const { return pause_; }
    QPushButton* forgetButton() const { return forget_; }
    QPushButton* checkButton() const { return check_; }
    QLabel* updateNote() const { return noChannel_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* folderLabel() const { return folder_; }
    QLabel* capacityLabel() const { return capacity_; }
    QCheckBox* historiesBox() const { return histories_; }
    QLabel* historiesNote() const { return historiesNote_; }
    // Follow the system, Light, Dark (in that order); null without an appearance.
    QComboBox* appearanceChoice() const { return appearance_; }
    // Whether the forget confirmation is showing.
    bool forgetting() const { return forgetting_; }

private:
    void showState();
    void askToForget();

    Workspace& w_;
    Commerce& commerce_;
    Prompter& prompter_;
    bool forgetting_ = false;
    QPushButton* done_;
    QLabel* version_;
    QPushButton* check_;
    QLabel* noChannel_;
    QLabel* folder_;
    QLabel* capacity_;
    QCheckBox* histories_;
    QLabel* historiesNote_;
    QComboBox* appearance_ = nullptr;
    QPushButton* pause_;
    QPushButton* forget_;
};

}  // namespace tarnwick
