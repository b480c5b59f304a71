// SPDX-License-Identifier: GPL-3.0-or-later
// The named text styles of the window (caption, callout, headline, ...) as fonts: the system font at
// the style's pixel size, and the serif of the hero title.
#pragma once

#include <QFont>

namespace tarnwick {

enum class TextStyle { caption, callout, body, headline, title2, largeTitle };

// The application's font at the style's size; headline is semibold unless a weight is given.
QFont styledFont(TextStyle style);
QFont styledFont(TextStyle style, QFont::Weight weight);
// The system font at a pixel size and weight.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The desktop's serif family (fontconfig's "serif"), semibold, at the hero title's size.
QFont heroTitleFont();

}  // namespace tarnwick
