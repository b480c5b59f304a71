// SPDX-License-Identifier: GPL-3.0-or-later
// The activity list as assistive technologies see it: one list item per record, and inside each item
// that offers it a push button "Undo" that can be pressed. The rows and their buttons are painted, so
// these interfaces stand in for widgets; they are made only for the rows a client asks about, and a
// journal of any length costs nothing until then.
#pragma once

namespace tarnwick {

// Installs the list's interface once; the history list's constructor calls it.
void installHistoryAccessibility();

}  // namespace tarnwick
