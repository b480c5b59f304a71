// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a folder's cached entry list straight from its JSON text into entries, without building a
// tree of JSON values first: the list of a large folder is read at the start of every scan.
#pragma once

#include "records/entry.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick {

// Accepts exactly what the entry decoder accepts; throws DecodeError naming what was wrong.
std::vector<Entry> readEntryList(std::string_view text);

// The quick reader alone: the entries of a list laid out as the encoder writes it, and nothing for
// any other text, which readEntryList leaves to a JSON tree. Whatever it gives, the tree gives too.
std::optional<std::vector<Entry>> readEntryListQuickly(std::string_view text);

// One list's text, read a piece at a time: `read` writes up to `room` bytes of the text from
// `offset` at `into` and gives how many, 0 when it cannot. It is called from one thread, with the
// offsets in order.
struct ListPieces {
    std::size_t size = 0;
    std::function<std::size_t(std::size_t offset, char* into, std::size_t room)> read;
    const char* text = nullptr;  // the whole text, when it is in memory already (`read` is then unused)
};

// The quick reader over lists read a piece at a time, so that no list is ever held whole (a million
// entries' text is hundreds of megabytes): the entries of every list, one after another, or nothing
// when any of them is not laid out as the encoder writes it (it is then for readEntryList to read).
// The lists are cut into stretches of about `stretchBytes` (0: chosen by their size), read by
// several threads side by side while the rest is fetched.
std::optional<std::vector<Entry>> readEntryListsInPieces(std::span<const ListPieces> lists,
                                                         std::size_t stretchBytes = 0);

}  // namespace tarnwick
