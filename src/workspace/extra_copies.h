// SPDX-License-Identifier: GPL-3.0-or-later
// Clearing duplicates in one step: which member of each group of identical files stays, and the
// selection of every other one.
#pragma once

#include "records/entry.h"
#include "workspace/row_table.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace tarnwick {

// Whether the name carries one of the suffixes that browsers and file managers add to a second copy,
// just before the extension: " (1)" and "(1)" (any number), " copy", " copy 2", "-1" (up to 99),
// " (copy)", " (another copy)", " (3rd copy)". A name that is nothing but such a suffix has none.
bool hasCopySuffix(std::string_view fileName);

// The position of the member to keep among `members` (in the list's order, not empty): the one whose
// name has no copy suffix when exactly one has none; otherwise the earliest arrival, the first in
// the list among equal arrivals.
std::size_t keeperIndex(const std::vector<const Entry*>& members);

struct ExtraCopies {
    RowList selection;  // every shown member of every group but its keeper, ascending
    RowList keepers;    // one per group with a shown member, ascending
};

// Over the groups as the list shows them (per group, the places of its shown members in `rows`): in
// each, the shown members compete for keeper; a group with none shown takes no part.
ExtraCopies extraCopies(const EntryList& rows, const std::vector<RowList>& shownGroups);

}  // namespace tarnwick
