// SPDX-License-Identifier: GPL-3.0-or-later
// How many files the scanner examines at once: one count for the metadata pass, a smaller one for
// the passes that read file content, so that reading never floods the disk with requests.
#pragma once

namespace tarnwick {

struct LaneCounts {
    int metadataWorkers = 2;
    int contentReads = 1;

    bool operator==(const LaneCounts&) const = default;
};

// The counts for a given number of usable processors: processors - 1 within [2, 16], and a third of
// that (at least 1, at most 4) for content reads.
LaneCounts laneCountsFor(int activeProcessors);

// The counts of this process, computed once from the processors it may run on and then fixed.
int metadataWorkers();
int contentReads();

}  // namespace tarnwick
