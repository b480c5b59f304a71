// SPDX-License-Identifier: GPL-3.0-or-later
// For benchmarks only: with TARNWICK_MILESTONES set in the environment, the moments a launch reaches
// (the first rows painted in the file list, the status "Up to date") are written to stderr as
// "milestone NAME SECONDS" on the monotonic clock, so a harness can time the real application.
// Without the variable nothing is installed and nothing is written.
#pragma once

namespace tarnwick {

class Workspace;

void reportLaunchMilestones(Workspace& workspace);

}  // namespace tarnwick
