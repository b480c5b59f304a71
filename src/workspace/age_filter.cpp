// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/age_filter.h"

#include "workspace/app_paths.h"

#include <QCoreApplication>
#include <QSettings>

namespace tarnwick {

namespace {

// The key under which the filter's stored form is kept in the user's settings.
constexpr char settingsKey[] = "tarnwick.age-filter";

// Both the organisation and the application are given as appName, so the settings file is named
// after the application; each call opens a fresh QSettings object.
QSettings userSettings() {
    return QSettings(QLatin1String(appName), QLatin1String(appName));
}

}  // namespace

QString ageFilterTitle(AgeFilter filter) {
    switch (filter) {
        case AgeFilter::any:
            return QCoreApplication::translate("AgeFilter", "Any age");
        case AgeFilter::week:
            return QCoreApplication::translate("AgeFilter", "Older than a week");
        case AgeFilter::month:
            return QCoreApplication::translate("AgeFilter", "Older than a month");
        case AgeFilter::threeMonths:
            return QCoreApplication::translate("AgeFilter", "Older than 3 months");
        case AgeFilter::year:
            return QCoreApplication::translate("AgeFilter", "Older than a year");
    }
    // Reached only for a value outside the enum's five members, which gets an empty title.
    return {};
}

// Any age gives an empty tail, so a count like "12 files" stands alone with no filter text after
// it.
QString ageFilterTail(AgeFilter filter) {
    // Each its own text: a language may join it to the count differently (with a comma, say).
    switch (filter) {
        case AgeFilter::any:
            return {};
        case AgeFilter::week:
            return QCoreApplication::translate("AgeFilter", " older than a week");
        case AgeFilter::month:
            return QCoreApplication::translate("AgeFilter", " older than a month");
        case AgeFilter::threeMonths:
            return QCoreApplication::translate("AgeFilter", " older than 3 months");
        case AgeFilter::year:
            return QCoreApplication::translate("AgeFilter", " older than a year");
    }
    return {};
}

std::string_view storedForm(AgeFilter filter) {
    switch (filter) {
        case AgeFilter::any:
            return "any";
        case AgeFilter::week:
            return "week";
        case AgeFilter::month:
            return "month";
        case AgeFilter::threeMonths:
            return "3-months";
        case AgeFilter::year:
            return "year";
    }
    // A value outside the enum is stored as "any", the same form an unknown stored text reads back
    // as.
    return "any";
}

std::optional<AgeFilter> ageFilterFromStored(std::string_view stored) {
    for (AgeFilter filter : allAgeFilters) {
        // The match is exact and case-sensitive, so "Week" or " week" finds no filter and gives
        // nullopt.
        if (storedForm(filter) == stored) return filter;
    }
    return std::nullopt;
}

std::optional<Instant> arrivedBefore(AgeFilter filter, const QDateTime& now) {
    QDateTime cutoff;
    switch (filter) {
        case AgeFilter::any:
            // Any age sets no cutoff, so it returns before the conversion below.
            return std::nullopt;
        case AgeFilter::week:
            cutoff = now.addDays(-7);
            break;
        case AgeFilter::month:
            cutoff = now.addMonths(-1);
            break;
        case AgeFilter::threeMonths:
            cutoff = now.addMonths(-3);
            break;
        case AgeFilter::year:
            cutoff = now.addYears(-1);
            break;
    }
    const qint64 ms = cutoff.toMSecsSinceEpoch();
    // The milliseconds are split into seconds and nanoseconds: 1700000000123 ms gives 1700000000 s
    // and 123 × 1000000 = 123000000 ns.
    return Instant::fromUnix(ms / 1000, (ms % 1000) * 1000000);
}

AgeFilter rememberedAgeFilter() {
    const QByteArray stored = userSettings().value(QLatin1String(settingsKey)).toByteArray();
    // A missing key reads as an empty byte array, which matches no stored form and so falls back
    // to any age.
    return ageFilterFromStored(std::string_view(stored.constData(), static_cast<std::size_t>(stored.size())))
        .value_or(AgeFilter::any);
}

void rememberAgeFilter(AgeFilter filter) {
    QSettings settings = userSettings();
    const std::string_view stored = storedForm(filter);
    settings.setValue(QLatin1String(settingsKey),
                      QString::fromLatin1(stored.data(), qsizetype(stored.size())));
    // sync writes the value now rather than when the object is destroyed; its status is not
    // checked.
    settings.sync();
}

}  // namespace tarnwick
