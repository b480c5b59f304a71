// SPDX-License-Identifier: GPL-3.0-or-later
// The dark column on the window's left: the product mark, the four sections, the sample card and the
// folder and settings buttons. Every control sets one workspace property or calls one operation.
#pragma once

#include "workspace/section.h"

#include <QWidget>

#include <map>

namespace tarnwick {

class PlainButton;
class Workspace;

class Sidebar : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(Workspace& w, QWidget* parent = nullptr);

    PlainButton* sectionButton(Section section) const { return rows_.at(section); }
    PlainButton* folderButton() const { return folderButton_; }
    PlainButton* settingsButton() const { return settingsButton_; }
    QWidget* sampleCard() const { return sampleCard_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showSection();
    void showDuplicateCount();
    void showFolderState();

    Workspace& w_;
    std::map<Section, PlainButton*> rows_;
    QWidget* sampleCard_;
    PlainButton* folderButton_;
    PlainButton* settingsButton_;
};

}  // namespace tarnwick
