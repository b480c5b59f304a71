// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/instant.h"

#include <ctime>
#include <limits>

namespace tarnwick {

Instant Instant::fromUnix(std::int64_t seconds, std::int64_t nanos) {
    // A time near the start of the 64-bit range (a damaged or crafted file time) saturates rather
    // than wrapping around to the far future.
    std::int64_t sinceReference = 0;
    if (__builtin_sub_overflow(seconds, referenceOffset, &sinceReference))
        sinceReference = std::numeric_limits<std::int64_t>::min();
    return Instant{static_cast<double>(sinceReference) + static_cast<double>(nanos) * 1e-9};
}

Instant Instant::now() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return fromUnix(ts.tv_sec, ts.tv_nsec);
}

}  // namespace tarnwick
