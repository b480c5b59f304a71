// SPDX-License-Identifier: GPL-3.0-or-later
// Process start-up for the desktop app: reads the command line, checks for a display, then shows the
// main window (or hands a folder to the window already running).
#pragma once

namespace tarnwick {

// Runs the application and returns the process exit code.
int runApplication(int argc, char** argv);

}  // namespace tarnwick
