// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/lanes.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

namespace tarnwick {

namespace {

// The processors this process may run on: the affinity mask, which honours taskset and cgroup
// cpusets, rather than every processor of the machine.
int activeProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

const LaneCounts& processCounts() {
    static const LaneCounts counts = laneCountsFor(activeProcessorCount());
    return counts;
}

}  // namespace

LaneCounts laneCountsFor(int activeProcessors) {
    LaneCounts counts;
    counts.metadataWorkers = std::clamp(activeProcessors - 1, 2, 16);
    counts.contentReads = counts.metadataWorkers < 3 ? 1 : std::min(counts.metadataWorkers / 3, 4);
    return counts;
}

int metadataWorkers() {
    return processCounts().metadataWorkers;
}
int contentReads() {
    return processCounts().contentReads;
}

}  // namespace tarnwick
