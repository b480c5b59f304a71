// SPDX-License-Identifier: GPL-3.0-or-later
// The web addresses a file was downloaded from, as recorded in its extended attributes.
#pragma once

#include "records/file_url.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The attribute that carries the where-from list (a property list whose root is an array of strings).
inline constexpr char whereFromsAttribute[] = "user.com.apple.metadata:kMDItemWhereFroms";
// What Linux download tools record when there is no where-from list, read in this order.
inline constexpr char originAttribute[] = "user.xdg.origin.url";
inline constexpr char referrerAttribute[] = "user.xdg.referrer.url";
inline constexpr std::size_t maxAttributeBytes = 65536;
// A where-from list is a few addresses; one past these bounds is refused before it is parsed. A list
// without repeats never names more text than its attribute holds, so one that names more repeats a
// string over and over (32,400 references to one 33,000-byte string fit in 64 KiB and would be
// copied out as 1 GB). And a parser spends about a microsecond on each element, even an empty one.
inline constexpr std::size_t maxWhereFromBytes = maxAttributeBytes;
inline constexpr std::size_t maxWhereFromElements = 1024;
// What a user can use of a file's recorded sources: the first few web addresses (the download and the
// page it came from, perhaps a redirect or two), each no longer than an address a server accepts.
// A longer address is dropped like an unusable one, and so is every address after these.
inline constexpr std::size_t maxOrigins = 4;
inline constexpr std::size_t maxOriginBytes = 4096;

// Cleaned, de-duplicated http(s) addresses in recorded order; never fails (problems give fewer).
std::vector<std::string> readOrigins(const FileUrl& url);

// The string array of a binary or XML property list; nothing for any other shape or bad bytes.
std::optional<std::vector<std::string>> parseWhereFroms(std::string_view bytes);
// The binary property list ("bplist00") of an array of strings, as download tools write it.
std::string encodeWhereFroms(const std::vector<std::string>& addresses);
// Keeps web addresses with a host, without user, password, query and fragment, first occurrence wins;
// at most maxOrigins of them, each at most maxOriginBytes long.
std::vector<std::string> cleanOrigins(const std::vector<std::string>& raw);

}  // namespace tarnwick
