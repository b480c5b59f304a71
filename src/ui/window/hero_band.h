// SPDX-License-Identifier: GPL-3.0-or-later
// The band under the header bar that names the current section: a small caption, the title in a
// large serif, a one-line summary, the way to the duplicates, and the shelf illustration.
#pragma once

#include <QWidget>

class QLabel;
class QSpacerItem;

namespace tarnwick {

class Micro;
class PlainButton;
class Workspace;

// "Download inbox" for the inbox, otherwise the section's title.
QString heroTitleText(const Workspace& w);
// The summary line under the title, by section.
QString heroSubtitleText(const Workspace& w);
// "Review N duplicate group(s)"; empty when the button is not shown.
QString reviewButtonText(const Workspace& w);

class HeroBand : public QWidget {
    Q_OBJECT
public:
    explicit HeroBand(Workspace& w, QWidget* parent = nullptr);

    Micro* caption() const { return caption_; }
    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }
    PlainButton* reviewButton() const { return review_; }
    // Where the shelf illustration is painted.
    QRect artRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showState();

    Workspace& w_;
    Micro* caption_;
    QLabel* title_;
    QLabel* subtitle_;
    PlainButton* review_;
    QSpacerItem* art_;
};

}  // namespace tarnwick
