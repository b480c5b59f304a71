// SPDX-License-Identifier: GPL-3.0-or-later
// Journal rows come from disk and may be damaged: decoding must either fail cleanly or give a record
// that encodes and decodes back to itself.
#include "records/record_json.h"
#include "records/tarnwick_error.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    tarnwick::MoveRecord record;
    try {
        record = tarnwick::decodeMoveRecord(text);
    } catch (const tarnwick::DecodeError&) {
        return 0;
    }
    if (tarnwick::decodeMoveRecord(tarnwick::encodeMoveRecord(record)) != record) std::abort();
    return 0;
}
