// SPDX-License-Identifier: GPL-3.0-or-later
// JSON parsing whose numbers come back exactly: Boost.JSON 1.81's own parser can be one unit in the
// last place off for doubles, which would break the round trip of stored dates.
#pragma once

#include <boost/json/storage_ptr.hpp>
#include <boost/json/value.hpp>

#include <string>
#include <string_view>

namespace tarnwick {

// The double a JSON number's text stands for, correctly rounded. `parts` holds the text that arrived
// before `last` and is emptied; a number out of a double's range keeps the parser's `fallback`.
double exactDouble(std::string& parts, std::string_view last, double fallback);

// Throws DecodeError when the text is not one complete JSON document.
boost::json::value parseExactJson(std::string_view text, boost::json::storage_ptr storage = {});

}  // namespace tarnwick
