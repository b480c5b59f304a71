// SPDX-License-Identifier: GPL-3.0-or-later
// The small indeterminate progress indicator of the header bar: a ring of ticks turning while shown.
#pragma once

#include <QColor>
#include <QProgressBar>

class QTimer;

namespace tarnwick {

class Spinner : public QProgressBar {
    Q_OBJECT
public:
    explicit Spinner(QWidget* parent = nullptr);
    void setColor(const QColor& colour);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* timer_;
    QColor color_;
    int step_ = 0;
};

}  // namespace tarnwick
