/*
 * Builds small view pieces on a given parent: colours faded by a factor, divider lines in the
 * palette's divider colour, and wrapping plain-text labels.
 */
#include "ui/view_parts.h"

#include "ui/palette.h"
#include "ui/symbol_label.h"

#include <QLabel>

namespace tarnwick {

// Scales the colour's own alpha instead of replacing it: alpha 0.5 with opacity 0.4 gives 0.2.
QColor withOpacity(QColor colour, qreal opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QWidget* divider(QWidget* parent, Qt::Orientation orientation) {
    if (orientation == Qt::Horizontal) return horizontalDivider(Palette::divider(), parent);
    auto* line = new FillRect(Palette::divider(), parent);
    line->setFixedWidth(1);
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return line;
}

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

}  // namespace tarnwick
