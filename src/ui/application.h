// Process start-up for the desktop app: checks for a display, then shows the main window.
#pragma once

namespace tarnwick {

// Runs the application and returns the process exit code.
int runApplication(int argc, char** argv);

}  // namespace tarnwick
