// SPDX-License-Identifier: GPL-3.0-or-later
// Stored entry lists come from disk and may be damaged. The list reader and the reader of single
// entries must agree on every input (both refuse it, or both give the same entries), and what they
// give must encode and decode back to itself. The list reader's quick path is compared on its own
// too: whatever it accepts, the tree must read to the same entries.
#include "records/entry_list_reader.h"
#include "records/exact_json.h"
#include "records/record_json.h"
#include "records/tarnwick_error.h"

#include <boost/json/value.hpp>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

std::optional<std::vector<tarnwick::Entry>> throughTree(std::string_view text) {
    try {
        boost::json::value value = tarnwick::parseExactJson(text);
        const boost::json::array* array = value.if_array();
        if (!array) return std::nullopt;
        std::vector<tarnwick::Entry> entries;
        for (const boost::json::value& element : *array) entries.push_back(tarnwick::entryFromJson(element));
        return entries;
    } catch (const tarnwick::DecodeError&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<std::vector<tarnwick::Entry>> streamed;
    try {
        streamed = tarnwick::decodeEntries(text);
    } catch (const tarnwick::DecodeError&) {
    }
    const std::optional<std::vector<tarnwick::Entry>> tree = throughTree(text);
    if (streamed != tree) std::abort();
    if (const auto quick = tarnwick::readEntryListQuickly(text); quick && quick != tree) std::abort();
    if (streamed && tarnwick::decodeEntries(tarnwick::encodeEntries(*streamed)) != *streamed) std::abort();
    return 0;
}
