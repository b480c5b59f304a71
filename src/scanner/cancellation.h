// SPDX-License-Identifier: GPL-3.0-or-later
// A scan that was told to stop ends with ScanCancelled: its own type, so that nobody mistakes it for
// a failure worth showing, and nobody mistakes a failure for a stop.
#pragma once

#include <exception>
#include <stop_token>

namespace tarnwick {

class ScanCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "scan cancelled"; }
};

inline void throwIfCancelled(const std::stop_token& stop) {
    if (stop.stop_requested()) throw ScanCancelled();
}

}  // namespace tarnwick
