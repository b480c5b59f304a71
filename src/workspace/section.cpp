// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/section.h"

namespace tarnwick {

// The switch names every enumerator. The return after it only serves a value outside the enum,
// such as one made by a cast, and shows it as the inbox.
std::string_view rawValue(Section section) {
    switch (section) {
        case Section::inbox:
            return "Inbox";
        case Section::duplicates:
            return "Duplicates";
        case Section::installers:
            return "Installers";
        case Section::rules:
            return "Rules";
        case Section::activity:
            return "Activity";
    }
    return "Inbox";
}

// Compares `raw` against rawValue of each section in allSections. The match is exact and
// case-sensitive, so "inbox" or " Inbox" gives nullopt.
std::optional<Section> sectionFromRaw(std::string_view raw) {
    for (Section s : allSections) {
        if (rawValue(s) == raw) return s;
    }
    return std::nullopt;
}

}  // namespace tarnwick
