// A choice among a few texts drawn like the toolbars' plain buttons (a symbol, the current text and a
// small chevron, no bevel), but a combo box to the keyboard and to assistive technologies: arrow keys
// step through the choices, and a screen reader hears the control's name with the current choice.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QString>

namespace tarnwick {

class PlainChoice : public QComboBox {
    Q_OBJECT
public:
    PlainChoice(const QString& symbol, const QColor& colour, QWidget* parent = nullptr);

    // As wide as the current choice: the toolbar keeps the room the longest one would take.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QString symbol_;
    QColor colour_;
    bool keyboardFocus_ = false;
};

}  // namespace tarnwick
