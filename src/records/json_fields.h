// SPDX-License-Identifier: GPL-3.0-or-later
// The checks that turn one decoded JSON value into one field of a record, shared by the tree reader
// of single records and the streaming reader of whole entry lists, so both accept the same input.
#pragma once

#include "records/entry.h"
#include "records/file_url.h"
#include "records/tarnwick_error.h"

#include <boost/json/value.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace tarnwick::jsonFields {

[[noreturn]] inline void fail(std::string_view what, std::string_view key) {
    throw DecodeError("The saved record is damaged: " + std::string(what) + " \"" + std::string(key) + "\".");
}

// Integers are read exactly in their own width, never through a double.
template <typename Int>
Int integer(const boost::json::value& value, std::string_view key) {
    if (const std::int64_t* i = value.if_int64()) {
        if constexpr (std::is_signed_v<Int>) {
            if (*i >= std::numeric_limits<Int>::min() && *i <= std::numeric_limits<Int>::max())
                return static_cast<Int>(*i);
        } else {
            if (*i >= 0 && static_cast<std::uint64_t>(*i) <= std::numeric_limits<Int>::max())
                return static_cast<Int>(*i);
        }
        fail("out-of-range value for", key);
    }
    if (const std::uint64_t* u = value.if_uint64()) {
        if (*u <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return static_cast<Int>(*u);
        fail("out-of-range value for", key);
    }
    fail("a non-integer value for", key);
}

inline double number(const boost::json::value& value, std::string_view key) {
    if (const double* d = value.if_double()) {
        // A number too large for a double reads as infinity, which no date can be.
        if (!std::isfinite(*d)) fail("out-of-range value for", key);
        return *d;
    }
    if (const std::int64_t* i = value.if_int64()) return static_cast<double>(*i);
    if (const std::uint64_t* u = value.if_uint64()) return static_cast<double>(*u);
    fail("a non-numeric value for", key);
}

inline FileUrl url(std::string_view text, std::string_view key) {
    auto parsed = FileUrl::parse(text);
    if (!parsed) fail("an unreadable file URL in", key);
    return std::move(*parsed);
}

inline Kind kind(std::string_view text) {
    auto parsed = kindFromRaw(text);
    if (!parsed) fail("an unknown kind in", "kind");
    return *parsed;
}

}  // namespace tarnwick::jsonFields
