// Attribute values come from any program that wrote to the file: reading them must never crash, and
// what survives cleaning must be a fixed point of cleaning (nothing left to strip, no repeats).
#include "scanner/read_origins.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto raw = tarnwick::parseWhereFroms(bytes);
    // A download tool's value is one address string; the same bytes exercise that path too.
    const auto cleaned = tarnwick::cleanOrigins(raw ? *raw : std::vector<std::string>{std::string(bytes)});
    if (tarnwick::cleanOrigins(cleaned) != cleaned) std::abort();
    return 0;
}
