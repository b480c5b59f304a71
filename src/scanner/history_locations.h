// SPDX-License-Identifier: GPL-3.0-or-later
// Where the user's browsers keep their download histories: the Firefox family's places.sqlite of
// every profile that profiles.ini lists, and the Chromium family's History of the default profile and
// of every profile its "Local State" lists; a few dozen profiles per browser at most.
#pragma once

#include <string>
#include <vector>

namespace tarnwick {

enum class BrowserFamily { firefox, chromium };

struct HistoryFile {
    BrowserFamily family = BrowserFamily::firefox;
    std::string path;  // the database itself; its -wal and -journal sit beside it

    bool operator==(const HistoryFile&) const = default;
};

// The histories that exist for a user with this home and XDG configuration folder, each once (a
// profile reached from two places is read once), in a fixed order. Only looks at names and listings.
std::vector<HistoryFile> findDownloadHistories(const std::string& home, const std::string& configHome);
// The same for this process's user: $HOME and the desktop's configuration folder (hostConfigHome).
std::vector<HistoryFile> findDownloadHistories();

// The profile folders a Firefox-family profiles.ini (its text given) names, absolute: the default one
// first, the rest in file order, a few dozen at most.
// `iniFolder` is the folder holding profiles.ini, against which relative paths are resolved.
std::vector<std::string> firefoxProfilesIn(const std::string& iniText, const std::string& iniFolder);

}  // namespace tarnwick
