// SPDX-License-Identifier: GPL-3.0-or-later
// Reviewing by age: where each filter's moment falls, how the filter composes with sections and the
// search, what it leaves for the hero, and that the choice outlives the application.
#include "workspace/age_filter.h"
#include "workspace_fixture.h"

namespace tarnwick {
namespace {

using test::WorkspaceTest;

// Whole seconds since the Unix epoch; milliseconds are dropped.
Instant instantOf(const QDateTime& time) {
    return Instant::fromUnix(time.toSecsSinceEpoch());
}

// Noon UTC, so stepping back by calendar months or years never crosses a day boundary.
QDateTime noon(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::UTC);
}

// 31 March at noon: a month back is the end of February, three months back the end of December (where
// 90 days back is too). 31 May: three months back is the end of February, not 90 days back (2 March).
const QDateTime now = noon(2026, 3, 31);
const QDateTime endOfMay = noon(2026, 5, 31);

TEST(AgeFilter, EachMomentIsCountedBackInTheCalendar) {
    struct Case {
        QDateTime now;
        AgeFilter filter;
        QDateTime moment;
    };
    const std::vector<Case> cases = {
        {now, AgeFilter::week, noon(2026, 3, 24)},
        {now, AgeFilter::month, noon(2026, 2, 28)},
        {now, AgeFilter::threeMonths, noon(2025, 12, 31)},
        {now, AgeFilter::year, noon(2025, 3, 31)},
        {endOfMay, AgeFilter::week, noon(2026, 5, 24)},
        {endOfMay, AgeFilter::month, noon(2026, 4, 30)},
        {endOfMay, AgeFilter::threeMonths, noon(2026, 2, 28)},
        {endOfMay, AgeFilter::year, noon(2025, 5, 31)},
    };
    // arrivedBefore gives the moment before which a file counts as older: on 31 May, three months
    // back is clamped to 28 February rather than 90 days back.
    for (const Case& c : cases)
        EXPECT_EQ(arrivedBefore(c.filter, c.now), instantOf(c.moment))
            << c.now.toString(Qt::ISODate).toStdString() << " " << ageFilterTitle(c.filter).toStdString();
    // The any filter has no moment and so keeps every file.
    EXPECT_EQ(arrivedBefore(AgeFilter::any, now), std::nullopt);

    // Every filter survives the stored form and back, while "Month" is not a stored form and
    // yields nothing.
    for (AgeFilter filter : allAgeFilters) EXPECT_EQ(ageFilterFromStored(storedForm(filter)), filter);
    EXPECT_EQ(ageFilterFromStored("Month"), std::nullopt);
    EXPECT_EQ(ageFilterTail(AgeFilter::threeMonths), " older than 3 months");
}

class AgeTest : public WorkspaceTest {
protected:
    void SetUp() override { useNow(now); }
    void useNow(const QDateTime& now) {
        // A fixed clock, so every moment is computed from this time.
        w->setClock([now] { return now; });
        // One file a second either side of each filter's moment, and one exactly on it.
        EntryList rows;
        // Built with QDateTime's own calendar steps, so the files follow the same clamping as the
        // moments.
        const std::vector<std::pair<std::string, QDateTime>> moments = {{"week", now.addDays(-7)},
                                                                        {"month", now.addMonths(-1)},
                                                                        {"quarter", now.addMonths(-3)},
                                                                        {"year", now.addYears(-1)}};
        for (const auto& [name, moment] : moments) {
            // Three files per moment, in order after, on, before: twelve rows, so rows[0] is
            // week-after, rows[2] week-before, rows[5] month-before and rows[11] year-before.
            for (const auto& [tail, offset] : {std::pair{"-after", 1}, {"-on", 0}, {"-before", -1}}) {
                test::EntrySpec spec{.name = name + tail + ".txt", .bytes = 10};
                spec.arrived = instantOf(moment.addSecs(offset)).sinceReference;
                rows.push_back(test::makeEntry(spec, "/inbox"));
            }
        }
        w->applyEntries(std::move(rows));
    }
    std::vector<std::string> visible() const {
        return namesAt(w->visibleRows());
    }
};

// A file exactly on the moment is not older; only strictly earlier arrivals pass a filter.
TEST_F(AgeTest, AFileIsOlderOnlyWhenItArrivedBeforeTheMoment) {
    const std::vector<std::pair<AgeFilter, std::vector<std::string>>> cases = {
        {AgeFilter::any,
         {"week-after.txt", "week-on.txt", "week-before.txt", "month-after.txt", "month-on.txt",
          "month-before.txt", "quarter-after.txt", "quarter-on.txt", "quarter-before.txt", "year-after.txt",
          "year-on.txt", "year-before.txt"}},
        {AgeFilter::week,
         {"week-before.txt", "month-after.txt", "month-on.txt", "month-before.txt", "quarter-after.txt",
          "quarter-on.txt", "quarter-before.txt", "year-after.txt", "year-on.txt", "year-before.txt"}},
        {AgeFilter::month,
         {"month-before.txt", "quarter-after.txt", "quarter-on.txt", "quarter-before.txt", "year-after.txt",
          "year-on.txt", "year-before.txt"}},
        {AgeFilter::threeMonths, {"quarter-before.txt", "year-after.txt", "year-on.txt", "year-before.txt"}},
        {AgeFilter::year, {"year-before.txt"}},
    };
    // The files lie around each moment as the calendar counts it, so the same files are listed.
    for (const QDateTime& today : {now, endOfMay}) {
        // Replaces the rows with files placed around today's moments.
        useNow(today);
        for (const auto& [filter, expected] : cases) {
            SCOPED_TRACE(today.toString(Qt::ISODate).toStdString() + " " + ageFilterTitle(filter).toStdString());
            w->setAgeFilter(filter);
            EXPECT_EQ(visible(), expected);
            EXPECT_EQ(w->ageTotals().files, expected.size());
            // Each file is 10 bytes, so the bytes equal ten times the file count.
            EXPECT_EQ(w->ageTotals().bytes, qint64(expected.size()) * 10);
        }
    }
}

TEST_F(AgeTest, ComposesWithTheSectionAndTheSearchButTheHeroCountsWithoutTheSearch) {
    EntryList rows(w->rows());
    rows[2].kind = Kind::installers;   // week-before
    rows[11].kind = Kind::installers;  // year-before
    rows[0].kind = Kind::installers;   // week-after
    // Three rows share digest D, making one duplicate group: week-after, month-before and
    // year-before.
    rows[5].digest = rows[11].digest = rows[0].digest = "D";
    w->applyEntries(std::move(rows));
    w->setAgeFilter(AgeFilter::week);

    w->setSection(Section::installers);
    // In installers under the week filter, week-after is too new and is left out.
    EXPECT_EQ(visible(), (std::vector<std::string>{"week-before.txt", "year-before.txt"}));
    w->setQuery("YEAR");
    EXPECT_EQ(visible(), std::vector<std::string>{"year-before.txt"});
    // The search shows one row, but the age totals still count both installers: the search does
    // not narrow them.
    EXPECT_EQ(w->ageTotals().files, 2u);

    w->setSection(Section::duplicates);
    w->setQuery("");
    // Duplicates under the week filter: week-after is too new, which leaves two members of the
    // single group.
    EXPECT_EQ(visible(), (std::vector<std::string>{"month-before.txt", "year-before.txt"}));
    EXPECT_EQ(w->ageTotals().files, 2u);
    EXPECT_EQ(w->ageTotals().groups, 1u);
    w->setAgeFilter(AgeFilter::year);
    EXPECT_EQ(w->ageTotals().files, 1u);
    w->setAgeFilter(AgeFilter::any);
    // With no age limit all three rows sharing D count.
    EXPECT_EQ(w->ageTotals().files, 3u);
}

TEST_F(WorkspaceTest, AFileThatCrossesTheLineWhileTheAppRunsIsListed) {
    // A clock that runs, started a moment before a file turns a week old; nothing else happens.
    const QDateTime arrival(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // A clock 1.5 seconds before the file turns a week old that then runs forward with real time.
    const QDateTime fake = arrival.addDays(7).addMSecs(-1500);
    w->setClock([start, fake] { return fake.addMSecs(start.msecsTo(QDateTime::currentDateTimeUtc())); });
    test::EntrySpec spec{.name = "turning.txt"};
    spec.arrived = instantOf(arrival).sinceReference;
    w->applyEntries({test::makeEntry(spec, "/inbox")});
    w->setAgeFilter(AgeFilter::week);
    ASSERT_TRUE(w->visibleRows().empty());
    int views = 0;
    QObject::connect(w.get(), &Workspace::viewChanged, [&] { ++views; });
    // The workspace must notice the crossing on its own within 10 seconds, with exactly one view
    // change.
    EXPECT_TRUE(test::waitUntil([&] { return !w->visibleRows().empty(); }, 10000));
    EXPECT_EQ(views, 1) << "the list hears of it";
    EXPECT_EQ(w->ageTotals().files, 1u);
}

TEST_F(WorkspaceTest, TheChosenAgeIsRememberedForTheNextLaunch) {
    w->start();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(w->ageFilter(), AgeFilter::any);
    w->setAgeFilter(AgeFilter::threeMonths);

    Workspace next;
    // A new Workspace reads the stored filter only in start.
    EXPECT_EQ(next.ageFilter(), AgeFilter::any) << "nothing is read before start";
    next.start();
    EXPECT_EQ(next.ageFilter(), AgeFilter::threeMonths);
    ASSERT_TRUE(test::waitIdle(next));
}

}  // namespace
}  // namespace tarnwick
