// SPDX-License-Identifier: GPL-3.0-or-later
// A choice among a few texts drawn like the toolbars' plain buttons (the current text and a small
// chevron, no bevel), but a combo box to the keyboard and to assistive technologies: arrow keys step
// through the choices. On Linux a combo box's accessible name is its current text; what it is for comes
// from the label given with setLabel, which screen readers announce with it.
#pragma once

#include <QColor>
#include <QComboBox>

class QLabel;

namespace tarnwick {

class PlainChoice : public QComboBox {
    Q_OBJECT
public:
    explicit PlainChoice(const QColor& colour, QWidget* parent = nullptr);

    // The label that names the choice (a symbol beside it, say): it becomes the label's buddy, and a
    // click on it opens the choices as a click on the text does.
    void setLabel(QLabel* label);

    // As wide as the current choice: the toolbar keeps no room for the longest one.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor colour_;
    QLabel* label_ = nullptr;
    bool keyboardFocus_ = false;
};

}  // namespace tarnwick
