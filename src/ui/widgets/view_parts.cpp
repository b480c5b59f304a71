// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/view_parts.h"

#include "ui/palette.h"
#include "ui/widgets/symbol_label.h"

#include <QLabel>
#include <QPushButton>

namespace tarnwick {

// The opacity scales the colour's existing alpha rather than replacing it: an alpha of 0.5 at
// opacity 0.4 gives 0.2.
QColor withOpacity(QColor colour, qreal opacity) {
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QWidget* divider(QWidget* parent, Qt::Orientation orientation) {
    // The horizontal case uses horizontalDivider. The vertical case mirrors it: 1 pixel wide, and
    // as tall as the layout allows.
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
    // With word wrap on, a long text grows the label's height instead of forcing the layout wider.
    label->setWordWrap(true);
    return label;
}

namespace {

// Dynamic property that marks buttons dressed by makeProminent. On a button never dressed, the
// property is an invalid QVariant, which toBool reads as false.
const char* const prominentProperty = "tarnwickProminent";

}  // namespace

bool isProminent(const QPushButton* button) {
    return button->property(prominentProperty).toBool();
}

void makeProminent(QPushButton* button) {
    button->setProperty(prominentProperty, true);
    const QColor accent = Palette::accentFill();
    // The first arg call fills %1 to %3 with the three colour names. Each following numeric arg
    // replaces the lowest placeholder left, so the calls fill %4, %5 and %6 in that order. The
    // disabled colour is named with HexArgb so its reduced alpha is kept; a plain name() would
    // drop it.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: %4px;"
                       " padding: %5px %6px; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:disabled { background: %3; }")
            .arg(accent.name(), accent.darker(Palette::prominentButtonPressedDarkness).name(),
                 withOpacity(accent, Palette::prominentButtonDisabledOpacity).name(QColor::HexArgb))
            .arg(Palette::prominentButtonRadius)
            .arg(Palette::prominentButtonPaddingV)
            .arg(Palette::prominentButtonPaddingH));
}

}  // namespace tarnwick
