// Stored entry lists come from disk and may be damaged: decoding must either fail cleanly or give
// entries that encode and decode back to themselves.
#include "records/record_json.h"
#include "records/tarnwick_error.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<tarnwick::Entry> entries;
    try {
        entries = tarnwick::decodeEntries(text);
    } catch (const tarnwick::DecodeError&) {
        return 0;
    }
    if (tarnwick::decodeEntries(tarnwick::encodeEntries(entries)) != entries) std::abort();
    return 0;
}
