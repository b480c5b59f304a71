// SPDX-License-Identifier: GPL-3.0-or-later
// Reviewing downloads by age: a filter that keeps the files that arrived before a moment some time
// ago, chosen beside the list's sort switch and remembered between launches.
#pragma once

#include "records/instant.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace tarnwick {

enum class AgeFilter { any, week, month, threeMonths, year };

// The menu's order.
inline constexpr std::array<AgeFilter, 5> allAgeFilters{AgeFilter::any, AgeFilter::week, AgeFilter::month,
                                                        AgeFilter::threeMonths, AgeFilter::year};

// "Any age", "Older than a week", ... as the filter's menu lists them.
QString ageFilterTitle(AgeFilter filter);
// " older than a month" and so on, to follow a count; empty for any age.
QString ageFilterTail(AgeFilter filter);

// The stored form ("any", "week", "month", "3-months", "year"); only these give a filter back.
std::string_view storedForm(AgeFilter filter);
std::optional<AgeFilter> ageFilterFromStored(std::string_view stored);

// The moment a file must have arrived before to pass the filter, counted back from `now` in the
// calendar of its time zone (a month back from 31 March is the last day of February); nothing for
// any age. Arriving exactly at that moment is not older.
std::optional<Instant> arrivedBefore(AgeFilter filter, const QDateTime& now);

// The filter remembered in the user's settings; any age when none is stored or the stored text is
// unknown.
AgeFilter rememberedAgeFilter();
// Stores the filter for the next launch. A settings file that cannot be written loses only this
// preference, so a failure is not reported.
void rememberAgeFilter(AgeFilter filter);

}  // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::AgeFilter)
