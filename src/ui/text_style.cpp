// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/text_style.h"

#include "ui/palette.h"

#include <QApplication>

namespace tarnwick {

namespace {

// Maps each style to a pixel size from the palette; headline shares body's size and differs from
// it only by the weight that styledFont chooses.
int pixelSize(TextStyle style) {
    switch (style) {
        case TextStyle::caption:
            return Palette::captionTextSize;
        case TextStyle::callout:
            return Palette::calloutTextSize;
        case TextStyle::body:
            return Palette::bodyTextSize;
        case TextStyle::headline:
            return Palette::bodyTextSize;
        case TextStyle::title2:
            return Palette::title2FontSize;
        case TextStyle::largeTitle:
            return Palette::largeTitleTextSize;
    }
    // Reached only by a value outside the enumerators (for example one cast from an int), which
    // falls back to the body size.
    return Palette::bodyTextSize;
}

}  // namespace

// Starts from the application's current font so the family follows the desktop; setPixelSize
// replaces whatever point size that font carried.
QFont systemFont(int pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont styledFont(TextStyle style) {
    // DemiBold for headline and Normal for every other style, then the two-argument form does the
    // work.
    return styledFont(style, style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

QFont styledFont(TextStyle style, QFont::Weight weight) {
    return systemFont(pixelSize(style), weight);
}

QFont heroTitleFont() {
    // fontconfig resolves the generic family to the desktop's serif (DejaVu Serif on a bare system).
    QFont font(QStringLiteral("serif"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(Palette::heroTitleFontSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace tarnwick
