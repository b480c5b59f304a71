// SPDX-License-Identifier: GPL-3.0-or-later
// A moment in time kept as seconds since 2001-01-01T00:00:00Z, the form the stored records use,
// so that encoding and decoding are exact.
#pragma once

#include <cstdint>
#include <functional>

namespace tarnwick {

struct Instant {
    // Seconds between 1970-01-01T00:00:00Z and the reference date 2001-01-01T00:00:00Z.
    static constexpr std::int64_t referenceOffset = 978307200;

    double sinceReference = 0;

    static Instant fromUnix(std::int64_t seconds, std::int64_t nanos = 0);
    static Instant now();
    double unixSeconds() const { return sinceReference + static_cast<double>(referenceOffset); }

    bool operator==(const Instant&) const = default;
    auto operator<=>(const Instant&) const = default;
};

}  // namespace tarnwick

template <>
struct std::hash<tarnwick::Instant> {
    std::size_t operator()(tarnwick::Instant i) const noexcept {
        return std::hash<double>{}(i.sinceReference);
    }
};
