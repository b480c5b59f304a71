// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a folder's cached entry list straight from its JSON text into entries, without building a
// tree of JSON values first: the list of a large folder is read at the start of every scan.
#pragma once

#include "records/entry.h"

#include <optional>
#include <string_view>
#include <vector>

namespace tarnwick {

// Accepts exactly what the entry decoder accepts; throws DecodeError naming what was wrong.
std::vector<Entry> readEntryList(std::string_view text);

// The quick reader alone: the entries of a list laid out as the encoder writes it, and nothing for
// any other text, which readEntryList leaves to a JSON tree. Whatever it gives, the tree gives too.
std::optional<std::vector<Entry>> readEntryListQuickly(std::string_view text);

}  // namespace tarnwick
