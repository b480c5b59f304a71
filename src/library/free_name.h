// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping both: the name a file takes when its own is taken where it goes, numbered the way browsers
// and file managers number a second download of the same name (" (1)", " (2)", … before the extension).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The name with `number` (from 1) in it: "cv.docx" gives "cv (2).docx", "backup.tar.gz" gives
// "backup (2).tar.gz", "README" gives "README (2)". A name that already ends in such a number
// ("cv (1).docx", or "cv(1).docx") is numbered on in its own style: "cv (2).docx", "cv(2).docx".
// Shortened, never inside a UTF-8 sequence, so that it stays a valid name.
std::string numberedName(std::string_view name, int number);

// The numbers tried after the name itself; enough for any real folder, and a bound on a strange one.
inline constexpr int maxNumberedNames = 9999;

// The name itself, then its numbered forms in turn, in the folder open as `dirFd`: the first that
// nothing has now. A forecast only (the folder can change before anything moves), for the texts that
// say what will happen; nothing when every name is taken.
std::optional<std::string> nextFreeName(int dirFd, const std::string& name);

// Tries `name`, then its numbered forms, with `attempt` (an exclusive rename that answers 0 or an
// errno value), skipping names that are visibly taken and going on after EEXIST: the rename decides,
// so two programs racing for a name cannot both have it. Gives the name taken, or the first error
// other than EEXIST (EEXIST itself when every name is taken).
struct FreeNameResult {
    int error = 0;
    std::string name;
};
FreeNameResult renameToFreeName(int dirFd, const std::string& name,
                                const std::function<int(const std::string& candidate)>& attempt);

}  // namespace tarnwick
