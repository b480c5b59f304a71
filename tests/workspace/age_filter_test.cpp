// Reviewing by age: where each filter's moment falls, how the filter composes with sections and the
// search, what it leaves for the hero, and that the choice outlives the application.
#include "workspace/age_filter.h"
#include "workspace_fixture.h"

namespace tarnwick {
namespace {

using test::WorkspaceTest;

Instant instantOf(const QDateTime& time) {
    return Instant::fromUnix(time.toSecsSinceEpoch());
}

// 31 March at noon: a month back is the end of February, three months back the end of December.
const QDateTime now(QDate(2026, 3, 31), QTime(12, 0), Qt::UTC);

TEST(AgeFilter, EachMomentIsCountedBackInTheCalendar) {
    const std::vector<std::pair<AgeFilter, QDateTime>> cases = {
        {AgeFilter::week, QDateTime(QDate(2026, 3, 24), QTime(12, 0), Qt::UTC)},
        {AgeFilter::month, QDateTime(QDate(2026, 2, 28), QTime(12, 0), Qt::UTC)},
        {AgeFilter::threeMonths, QDateTime(QDate(2025, 12, 31), QTime(12, 0), Qt::UTC)},
        {AgeFilter::year, QDateTime(QDate(2025, 3, 31), QTime(12, 0), Qt::UTC)},
    };
    for (const auto& [filter, moment] : cases)
        EXPECT_EQ(arrivedBefore(filter, now), instantOf(moment)) << ageFilterTitle(filter).toStdString();
    EXPECT_EQ(arrivedBefore(AgeFilter::any, now), std::nullopt);

    for (AgeFilter filter : allAgeFilters) EXPECT_EQ(ageFilterFromStored(storedForm(filter)), filter);
    EXPECT_EQ(ageFilterFromStored("Month"), std::nullopt);
    EXPECT_EQ(ageFilterTail(AgeFilter::threeMonths), " older than 3 months");
}

class AgeTest : public WorkspaceTest {
protected:
    void SetUp() override {
        w->setClock([] { return now; });
        // One file a second either side of each filter's moment, and one exactly on it.
        EntryList rows;
        const std::vector<std::pair<std::string, QDateTime>> moments = {{"week", now.addDays(-7)},
                                                                        {"month", now.addMonths(-1)},
                                                                        {"quarter", now.addMonths(-3)},
                                                                        {"year", now.addYears(-1)}};
        for (const auto& [name, moment] : moments) {
            for (const auto& [tail, offset] : {std::pair{"-after", 1}, {"-on", 0}, {"-before", -1}}) {
                test::EntrySpec spec{.name = name + tail + ".txt", .bytes = 10};
                spec.arrived = instantOf(moment.addSecs(offset)).sinceReference;
                rows.push_back(test::makeEntry(spec, "/inbox"));
            }
        }
        w->applyEntries(std::move(rows));
    }
    std::vector<std::string> visible() const {
        std::vector<std::string> out;
        for (const Entry& e : w->visibleEntries()) out.push_back(e.url.fileName());
        return out;
    }
};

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
    for (const auto& [filter, expected] : cases) {
        SCOPED_TRACE(ageFilterTitle(filter).toStdString());
        w->setAgeFilter(filter);
        EXPECT_EQ(visible(), expected);
        for (const Entry& e : w->rows()) {
            const bool listed =
                std::find(expected.begin(), expected.end(), e.url.fileName()) != expected.end();
            EXPECT_EQ(w->matches(e), listed) << e.url.fileName();
        }
        EXPECT_EQ(w->ageTotals().files, expected.size());
        EXPECT_EQ(w->ageTotals().bytes, qint64(expected.size()) * 10);
    }
}

TEST_F(AgeTest, ComposesWithTheSectionAndTheSearchButTheHeroCountsWithoutTheSearch) {
    EntryList rows(w->rows());
    rows[2].kind = Kind::installers;   // week-before
    rows[11].kind = Kind::installers;  // year-before
    rows[0].kind = Kind::installers;   // week-after
    rows[5].digest = rows[11].digest = rows[0].digest = "D";
    w->applyEntries(std::move(rows));
    w->setAgeFilter(AgeFilter::week);

    w->setSection(Section::installers);
    EXPECT_EQ(visible(), (std::vector<std::string>{"week-before.txt", "year-before.txt"}));
    w->setQuery("YEAR");
    EXPECT_EQ(visible(), std::vector<std::string>{"year-before.txt"});
    EXPECT_EQ(w->ageTotals().files, 2u);

    w->setSection(Section::duplicates);
    w->setQuery("");
    EXPECT_EQ(visible(), (std::vector<std::string>{"month-before.txt", "year-before.txt"}));
    EXPECT_EQ(w->ageTotals().files, 2u);
    EXPECT_EQ(w->ageTotals().groups, 1u);
    w->setAgeFilter(AgeFilter::year);
    EXPECT_EQ(w->ageTotals().files, 1u);
    w->setAgeFilter(AgeFilter::any);
    EXPECT_EQ(w->ageTotals().files, 3u);
}

TEST_F(WorkspaceTest, TheChosenAgeIsRememberedForTheNextLaunch) {
    w->start();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(w->ageFilter(), AgeFilter::any);
    w->setAgeFilter(AgeFilter::threeMonths);

    Workspace next;
    EXPECT_EQ(next.ageFilter(), AgeFilter::any) << "nothing is read before start";
    next.start();
    EXPECT_EQ(next.ageFilter(), AgeFilter::threeMonths);
    ASSERT_TRUE(test::waitIdle(next));
}

}  // namespace
}  // namespace tarnwick
