// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON forms of entries and move records, as the library stores them.
// Decoders throw DecodeError naming what was wrong and never give a half-filled record.
#pragma once

#include "records/entry.h"
#include "records/move_record.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/fwd.hpp>

namespace tarnwick {

boost::json::value toJson(const Stamp& stamp);
boost::json::value toJson(const Entry& entry);
boost::json::value toJson(const MoveRecord& record);

Stamp stampFromJson(const boost::json::value& json);
Entry entryFromJson(const boost::json::value& json);
MoveRecord moveRecordFromJson(const boost::json::value& json);

// Compact JSON text: an array of entries (the folder cache) and one move record (a journal row).
std::string encodeEntries(const std::vector<Entry>& entries);
// The length of encodeEntry(entry)'s text, counted without writing it.
std::size_t encodedEntryLength(const Entry& entry);
// The entries' texts as encodeEntries writes them, joined by commas but without the brackets: a
// piece of a list's text, for a list written a piece at a time.
std::string encodeEntryRun(std::span<const Entry> entries);
// The same text written at `out`, for a writer that has counted it already (each entry's length and
// the commas between them): false, with at most `counted` bytes written, when it comes out at
// another length.
bool encodeEntryRun(std::span<const Entry> entries, char* out, std::size_t counted);
std::vector<Entry> decodeEntries(std::string_view json);
std::string encodeEntry(const Entry& entry);
Entry decodeEntry(std::string_view json);
std::string encodeMoveRecord(const MoveRecord& record);
MoveRecord decodeMoveRecord(std::string_view json);

}  // namespace tarnwick
