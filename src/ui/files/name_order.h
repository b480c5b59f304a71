// SPDX-License-Identifier: GPL-3.0-or-later
// The file list's name order: rows sorted the way a file manager lists names (case-insensitive, runs of
// digits by their value, in the user's locale), equal names in row order. Every rescan publishes the
// rows anew, and a collation key costs more than everything else here, so the order is carried from one
// list of rows to the next: a file the last rows had under the same path keeps its key, and a few new
// files are merged into the last order instead of sorting everything again.
#pragma once

#include "records/entry.h"

#include <QCollatorSortKey>

#include <cstdint>
#include <vector>

namespace tarnwick {

class NameOrder {
public:
    // The positions in `rows` in name order; what it keeps from the last rows makes a rescan cheap.
    const std::vector<int>& sort(const std::vector<Entry>& rows);
    // The order the last sort gave.
    const std::vector<int>& order() const { return order_; }

private:
    // A row by identity (device and inode), checked by a hash of its path.
    struct KeyedName {
        std::int32_t device;
        std::uint64_t inode;
        std::size_t pathHash;
        QCollatorSortKey key;
    };

    std::vector<int> order_;
    // The collation key of every row last sorted, in that row order, and those rows by identity.
    std::vector<KeyedName> keyed_;
    std::vector<std::size_t> keyedByIdentity_;
};

}  // namespace tarnwick
