// SPDX-License-Identifier: GPL-3.0-or-later
// Sizes and dates as every view writes them.
#include "ui/display_text.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <ctime>

namespace tarnwick {
namespace {

class DisplayTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        savedZone_ = zone ? std::optional<std::string>(zone) : std::nullopt;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        if (savedZone_)
            ::setenv("TZ", savedZone_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        QLocale::setDefault(QLocale::c());
    }
    std::optional<std::string> savedZone_;
};

// 2026-12-17 04:55:09 UTC: a short date and a time without seconds in every locale.
TEST_F(DisplayTextTest, DatesShowTheShortDateAndTimeWithoutSeconds) {
    const Instant instant = Instant::fromUnix(1797483309);
    struct Case {
        QLocale locale;
        const char* expected;
    };
    for (const Case& c : {Case{QLocale::c(), "17 Dec 2026 04:55"},
                          Case{QLocale(QLocale::English, QLocale::UnitedStates), "12/17/26 4:55\u202fAM"},
                          Case{QLocale(QLocale::German, QLocale::Germany), "17.12.26 04:55"}}) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        const QString text = dateText(instant);
        // Qt's data for the US may put a plain or a narrow space before AM.
        QString normalised = text;
        normalised.replace(QChar(0x202f), QChar(' '));
        QString expected = QString::fromUtf8(c.expected);
        expected.replace(QChar(0x202f), QChar(' '));
        EXPECT_EQ(normalised.toStdString(), expected.toStdString());
    }
}

// A row's arrival day: day and short month in the locale's order, the year only from another year.
TEST_F(DisplayTextTest, ArrivalDaysAreShortAndNameTheYearOnlyWhenItIsAnother) {
    const Instant instant = Instant::fromUnix(1797483309);  // 17 December 2026
    const QDate sameYear(2026, 12, 31), nextYear(2027, 1, 2);
    struct Case {
        QLocale locale;
        const char* thisYear;
        const char* otherYear;
    };
    for (const Case& c : {Case{QLocale::c(), "17 Dec", "17 Dec 2026"},
                          Case{QLocale(QLocale::English, QLocale::UnitedKingdom), "17 Dec", "17 Dec 2026"},
                          Case{QLocale(QLocale::English, QLocale::UnitedStates), "Dec 17", "Dec 17, 2026"},
                          Case{QLocale(QLocale::German, QLocale::Germany), "17. Dez.", "17. Dez. 2026"}}) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        EXPECT_EQ(shortDateText(instant, sameYear).toStdString(), c.thisYear);
        EXPECT_EQ(shortDateText(instant, nextYear).toStdString(), c.otherYear);
    }
}

}  // namespace
}  // namespace tarnwick
