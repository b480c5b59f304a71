// SPDX-License-Identifier: GPL-3.0-or-later
// The user's data and configuration folders as the desktop sees them, also from inside a sandbox.
// Inside Flatpak, XDG_DATA_HOME and XDG_CONFIG_HOME name the app's private folders (~/.var/app/ID/…):
// a file trashed there is in no Trash a file manager shows, and no browser keeps its history there.
// Flatpak passes the desktop's own values as HOST_XDG_DATA_HOME and HOST_XDG_CONFIG_HOME.
#pragma once

#include <string>

namespace tarnwick {

// HOST_XDG_DATA_HOME; inside Flatpak without it, ~/.local/share; elsewhere XDG_DATA_HOME or
// ~/.local/share. Relative values are ignored, as the base directory rules say. Empty when nothing is
// known (no HOME either). Never ends in a slash.
std::string hostDataHome();
// The same for HOST_XDG_CONFIG_HOME, XDG_CONFIG_HOME and ~/.config.
std::string hostConfigHome();

// Whether this process runs inside a Flatpak sandbox.
bool insideFlatpak();

}  // namespace tarnwick
