// SPDX-License-Identifier: GPL-3.0-or-later
// Attribute values come from any program that wrote to the file: reading them must never crash or
// take more than a list's worth of memory, and what survives cleaning must be within the kept bounds
// and a fixed point of cleaning (nothing left to strip, no repeats).
#include "scanner/read_origins.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnwick;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto raw = parseWhereFroms(bytes);
    // What a list may name is bounded whatever the bytes say (UTF-16 text grows by half as UTF-8).
    if (raw) {
        std::size_t named = 0;
        for (const std::string& text : *raw) named += text.size();
        if (raw->size() > maxWhereFromElements || named > maxWhereFromBytes / 2 * 3) std::abort();
    }
    // A download tool's value is one address string; the same bytes exercise that path too.
    const auto cleaned = cleanOrigins(raw ? *raw : std::vector<std::string>{std::string(bytes)});
    if (cleaned.size() > maxOrigins) std::abort();
    for (const std::string& address : cleaned)
        if (address.size() > maxOriginBytes) std::abort();
    if (cleanOrigins(cleaned) != cleaned) std::abort();
    return 0;
}
