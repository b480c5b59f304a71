// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a folder's entry list as the library stores it: in rows of bounded length, each the encoder's
// text of a JSON list of whole entries, encoded on several threads while the rows already finished are
// stored. A million entries' text is hundreds of megabytes, and is never held whole.
#pragma once

#include "records/entry.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace tarnwick {

struct EntryRows {
    // A list up to this many bytes is one row; a longer one goes in rows of at most `partBytes`.
    std::size_t wholeUpTo = 0;
    std::size_t partBytes = 0;
    // The stretches of a row encoded side by side are about this long (0: chosen here).
    std::size_t stretchBytes = 0;
};

// Hands `store` the rows' texts in order, on the caller's thread, each valid during the call; the
// rows' entries one after another are `entries`, and a list of one row is encodeEntries' text byte for
// byte. An entry longer than `partBytes` on its own gets a row of its own, for the store to refuse.
// Whatever `store` or the encoder throws reaches the caller, after every thread has stopped.
void writeEntryRows(std::span<const Entry> entries, const EntryRows& sizes,
                    const std::function<void(std::string_view row)>& store);

}  // namespace tarnwick
