// SPDX-License-Identifier: GPL-3.0-or-later
// The sections of the window: three views of the folder's entries, the tidy rules with the files the
// chosen rule takes, and the activity history.
#pragma once

#include <QMetaType>

#include <array>
#include <optional>
#include <string_view>

namespace tarnwick {

enum class Section { inbox, duplicates, installers, rules, activity };

// The sidebar's order.
inline constexpr std::array<Section, 5> allSections{Section::inbox, Section::duplicates, Section::installers,
                                                    Section::rules, Section::activity};

// "Inbox", "Duplicates", "Installers", "Rules", "Activity".
std::string_view rawValue(Section section);
// Only the four exact raw texts give a section.
std::optional<Section> sectionFromRaw(std::string_view raw);

}  // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::Section)
