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

// Cleaned, de-duplicated http(s) addresses in recorded order; never fails (problems give fewer).
std::vector<std::string> readOrigins(const FileUrl& url);

// The string array of a binary or XML property list; nothing for any other shape or bad bytes.
std::optional<std::vector<std::string>> parseWhereFroms(std::string_view bytes);
// The binary property list ("bplist00") of an array of strings, as download tools write it.
std::string encodeWhereFroms(const std::vector<std::string>& addresses);
// Keeps web addresses with a host, without user, password, query and fragment, first occurrence wins.
std::vector<std::string> cleanOrigins(const std::vector<std::string>& raw);

}  // namespace tarnwick
