#include "records/instant.h"

#include <ctime>

namespace tarnwick {

Instant Instant::fromUnix(std::int64_t seconds, std::int64_t nanos) {
    return Instant{static_cast<double>(seconds - referenceOffset) + static_cast<double>(nanos) * 1e-9};
}

Instant Instant::now() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return fromUnix(ts.tv_sec, ts.tv_nsec);
}

}  // namespace tarnwick
