// SPDX-License-Identifier: GPL-3.0-or-later
// The window's appearance in a light or a dark scheme, the same on every desktop: the Fusion style
// with a palette built from the interface colours, so no theme can mix its colours into ours.
#pragma once

#include "ui/palette.h"

#include <QPalette>

class QWidget;

namespace tarnwick {

QPalette windowPalette(ColorScheme scheme);

// Puts a scheme in place while the window runs: the style, the application's palette, every colour a
// view took from the interface palette (widget palettes, symbols on labels and buttons, the prominent
// buttons) and a repaint.
void applyLook(ColorScheme scheme);

// Sets a dialog apart from the window it covers, also where the compositor gives it no frame (Wayland
// attaches modal dialogs to their window without one): the sheet colour and a hairline round it.
void setApartFromWindow(QWidget* dialog);

}  // namespace tarnwick
