// SPDX-License-Identifier: GPL-3.0-or-later
// Sections and search: Select Extra Copies over the groups as the list shows them.
#include "workspace/workspace.h"

#include "workspace/extra_copies.h"

namespace tarnwick {

void Workspace::selectExtraCopies() {
    if (filter_.section != Section::duplicates) return;
    // The groups' shown members are what the search and the age filter leave of them.
    ExtraCopies made = extraCopies(rows(), view_.groups);
    // The new selection replaces the last one's marks together with it.
    keepSelection(std::move(made.selection), std::move(made.keepers));
    emit selectionChanged();
    emit keepersChanged();
}

}  // namespace tarnwick
