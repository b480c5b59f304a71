// SPDX-License-Identifier: GPL-3.0-or-later
// A small, spaced-out, upper-case caption ("RECORDED SOURCE"), shown exactly as written.
#pragma once

#include <QLabel>

namespace tarnwick {

// The caption's text: `value` in upper case by the Unicode rules, whatever the user's locale.
QString microText(const QString& value);
// 10 px bold with 1.3 px of tracking.
QFont microFont(QFont base = {});

class Micro : public QLabel {
    Q_OBJECT
public:
    explicit Micro(const QString& value = {}, QWidget* parent = nullptr);

    QString value() const { return value_; }
    void setValue(const QString& value);
    // The caption takes the colour of its surroundings until a caller sets one.
    void setColor(const QColor& colour);

private:
    QString value_;
};

}  // namespace tarnwick
