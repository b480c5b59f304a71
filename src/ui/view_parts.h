// Small pieces the file area, the inspector and the activity list build from: text styles, divider
// lines and colours set on a widget's palette.
#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>

class QLabel;

namespace tarnwick {

QFont textFont(int pixelSize, QFont::Weight weight = QFont::Normal);
QColor withOpacity(QColor colour, qreal opacity);
// A thin line, horizontal or vertical, in the window's divider colour.
QFrame* divider(QWidget* parent, QFrame::Shape shape = QFrame::HLine);
void setTextColour(QWidget* widget, const QColor& colour);
// Plain text that wraps onto as many lines as it needs.
QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent);

}  // namespace tarnwick
