// SPDX-License-Identifier: GPL-3.0-or-later
// Small pieces the file area, the inspector and the activity list build from: dividers across or
// down a stack, colours at an opacity, and wrapping plain text.
#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QPushButton;
class QWidget;

namespace tarnwick {

QColor withOpacity(QColor colour, qreal opacity);
// The window's hairline: across a vertical stack, or down a horizontal one.
QWidget* divider(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal);
// Plain text that wraps onto as many lines as it needs.
QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent);
// The prominent button style: filled with the accent, white title, darker while pressed, faded while
// disabled; isProminent tells the buttons so dressed (a change of scheme dresses them again).
void makeProminent(QPushButton* button);
bool isProminent(const QPushButton* button);

}  // namespace tarnwick
