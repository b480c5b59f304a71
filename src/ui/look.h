// The window's light appearance on every desktop, also under a dark theme: the Fusion style with a
// fixed light palette built from the interface colours.
#pragma once

#include <QPalette>

namespace tarnwick {

QPalette lightPalette();
void applyLightLook();

}  // namespace tarnwick
