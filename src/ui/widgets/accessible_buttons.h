// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technologies see of the window's own drawn buttons. Qt's stock interface gives a
// checkable button only a "Toggle" action, which flips the check mark without pressing the button; our
// buttons always press, so a section row's action chooses its section, and a recorded source is a link.
#pragma once

namespace tarnwick {

// Installs the interfaces of PlainButton and SourceLink once; their constructors call it.
void installButtonAccessibility();

}  // namespace tarnwick
