// SPDX-License-Identifier: GPL-3.0-or-later
// The selection by address, as tests name files: the workspace holds it as places in its rows.
#pragma once

#include "workspace/workspace.h"

#include <string>
#include <vector>

namespace tarnwick::test {

// Selects the rows with these addresses; addresses that are no row, or that the list does not show,
// are left out, as the workspace leaves them out.
inline void selectUrls(Workspace& w, const UrlSet& urls) {
    w.setSelection(w.rowsOf(urls));
}

inline UrlSet selectedUrls(const Workspace& w) {
    UrlSet urls;
    for (const Entry& e : w.selectedEntries()) urls.insert(e.url);
    return urls;
}

// The keepers' file names, in row order.
inline std::vector<std::string> keeperNames(const Workspace& w) {
    std::vector<std::string> names;
    for (int row : w.keepers()) names.push_back(w.rows()[static_cast<std::size_t>(row)].url.fileName());
    return names;
}

}  // namespace tarnwick::test
