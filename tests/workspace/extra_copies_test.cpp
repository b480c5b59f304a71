// SPDX-License-Identifier: GPL-3.0-or-later
// Clearing duplicates in one step: copy suffixes, the keeper of a group, and the selection the
// workspace makes of the groups the list shows.
#include "workspace/extra_copies.h"
#include "workspace_fixture.h"

namespace tarnwick {
namespace {

using test::EntrySpec;
using test::WorkspaceTest;

// hasCopySuffix takes a bare file name. The cases show that the suffix must come just before the
// extension, or at the end when there is none, and must follow a base name. A copy number must be
// at least 1, the word copy matches in any letter case, and a four-digit year or a zero-padded
// track number after a hyphen is not a copy number.
TEST(CopySuffix, BrowsersAndFileManagersFormsCountAndLookalikesDoNot) {
    const std::vector<std::pair<std::string, bool>> names = {
        {"report.pdf", false},
        {"report (1).pdf", true},
        {"report (12).pdf", true},
        {"report(1).pdf", true},  // Firefox
        {"report copy.pdf", true},
        {"report Copy.pdf", true},
        {"REPORT COPY.PDF", true},
        {"report copy 2.pdf", true},
        {"report-1.pdf", true},
        {"report-12.pdf", true},
        {"report (copy).pdf", true},  // GNOME Files
        {"report (another copy).pdf", true},
        {"report (3rd copy).pdf", true},
        {"archive (1).tar.gz", true},
        {"notes (1)", true},          // no extension
        {"invoice-2024.pdf", false},  // a year, not a copy number
        {"track-01.mp3", false},
        {"report (draft).pdf", false},
        {"report (0).pdf", false},
        {"copy.pdf", false},
        {" copy.pdf", false},
        {"(1).pdf", false},
        {"-1.pdf", false},
        {"photocopy.pdf", false},
        {"report copy2.pdf", false},
        {"report (1) final.pdf", false},
        {"report.pdf (1)", false},  // after the extension
    };
    // Streaming the name makes a failure say which of the many names broke.
    for (const auto& [name, suffix] : names) EXPECT_EQ(hasCopySuffix(name), suffix) << name;
}

// keeperIndex gives an index into members. If exactly one member has no copy suffix, it wins
// whatever its arrival. Otherwise the smallest arrival wins, and a tie goes to the first member in
// list order. In the two-plain-names case the arrivals are 9, 1 and 5, so b (1).pdf at 1 is kept.
TEST(Keeper, TheOnePlainNameElseTheEarliestArrivalElseTheFirstInTheList) {
    struct Case {
        const char* what;
        std::vector<EntrySpec> members;  // in the list's order
        std::string keeper;
    };
    const std::vector<Case> cases = {
        {"one plain name, though not the earliest",
         {{"a (1).pdf", 1}, {"a copy.pdf", 2}, {"a.pdf", 9}},
         "a.pdf"},
        {"two plain names: the earliest", {{"a.pdf", 9}, {"b (1).pdf", 1}, {"b.pdf", 5}}, "b (1).pdf"},
        {"no plain name: the earliest", {{"a (1).pdf", 5}, {"a (2).pdf", 3}, {"a-1.pdf", 4}}, "a (2).pdf"},
        {"equal arrivals: the first in the list", {{"x.pdf", 4}, {"y.pdf", 4}, {"z.pdf", 7}}, "x.pdf"},
        {"one member", {{"a (1).pdf", 4}}, "a (1).pdf"},
    };
    for (const Case& c : cases) {
        // entries must outlive members, which holds pointers into it, so the returned index also
        // indexes entries.
        const EntryList entries = test::makeEntries(c.members);
        std::vector<const Entry*> members;
        for (const Entry& e : entries) members.push_back(&e);
        EXPECT_EQ(entries[keeperIndex(members)].url.fileName(), c.keeper) << c.what;
    }
}

// Three duplicate groups, matched by digest, plus lonely.txt, which has no digest and so joins no
// group. Both members of the photo group carry hyphen copy suffixes and arrive together, so that
// group falls back to list order.
class ExtraCopiesTest : public WorkspaceTest {
protected:
    void SetUp() override {
        w->applyEntries(test::makeEntries(
            {
                {.name = "Report.pdf", .arrived = 50, .digest = "R"},
                {.name = "Report (1).pdf", .arrived = 40, .digest = "R"},
                {.name = "Report copy.pdf", .arrived = 30, .digest = "R"},
                {.name = "photo-1.jpg", .arrived = 20, .digest = "P"},
                {.name = "photo-2.jpg", .arrived = 20, .digest = "P"},
                {.name = "setup.deb", .arrived = 10, .digest = "S"},
                {.name = "setup (1).deb", .arrived = 10, .digest = "S"},
                {.name = "lonely.txt", .arrived = 5},
            },
            "/inbox"));
        // selectExtraCopies acts only in this section, as the last test checks.
        w->setSection(Section::duplicates);
    }
    // The names are sorted, so the comparisons do not depend on the iteration order of UrlSet.
    std::vector<std::string> names(const UrlSet& urls) const {
        std::vector<std::string> out;
        for (const FileUrl& url : urls) out.push_back(url.fileName());
        std::sort(out.begin(), out.end());
        return out;
    }
    UrlSet keepers() const {
        UrlSet urls;
        // keepers() returns row numbers into rows(), which are turned into URLs so they can be
        // compared by name.
        for (int row : w->keepers()) urls.insert(w->rows()[static_cast<std::size_t>(row)].url);
        return urls;
    }
};

// With no query, Report.pdf is kept although it arrived last (at 50), because it is the group's
// one plain name. The photos tie at 20 without a plain name, so photo-1.jpg is kept as first in
// the list. Under the query (1), each copy is alone in what is shown, so it is kept and nothing is
// selected. The query report matches Report, so the search ignores case.
TEST_F(ExtraCopiesTest, SelectsAllButOneInEveryShownGroupAndMarksTheKeepers) {
    struct Case {
        QString query;
        std::vector<std::string> selected;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"",
         {"Report (1).pdf", "Report copy.pdf", "photo-2.jpg", "setup (1).deb"},
         {"Report.pdf", "photo-1.jpg", "setup.deb"}},
        // The search hides the photos' group entirely, and the plain report: the copies compete.
        {"(1)", {}, {"Report (1).pdf", "setup (1).deb"}},
        {"copy", {}, {"Report copy.pdf"}},
        {"report", {"Report (1).pdf", "Report copy.pdf"}, {"Report.pdf"}},
        {"nothing like it", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // The query must be set first: the selection is built from the groups as currently shown.
        w->setQuery(c.query);
        w->selectExtraCopies();
        EXPECT_EQ(names(test::selectedUrls(*w)), c.selected);
        EXPECT_EQ(names(keepers()), c.kept);
    }
}

TEST_F(ExtraCopiesTest, TheKeepersGoWhenTheSelectionIsNoLongerTheCommands) {
    w->selectExtraCopies();
    ASSERT_EQ(w->keepers().size(), 3u);
    // A scan that leaves the selection as it was keeps them; a rescan's pruning or a click does not.
    w->applyEntries(EntryList(w->rows()));
    EXPECT_EQ(w->keepers().size(), 3u);
    RowList fewer = w->selection();
    fewer.erase(fewer.begin());
    // Any other change to the selection drops every keeper.
    w->setSelection(fewer);
    EXPECT_TRUE(w->keepers().empty());

    w->selectExtraCopies();
    // Entering the section again clears both the selection and the keepers.
    w->setSection(Section::duplicates);
    EXPECT_TRUE(w->selection().empty());
    EXPECT_TRUE(w->keepers().empty());

    // Only in the duplicates section.
    w->setSection(Section::inbox);
    w->selectExtraCopies();
    EXPECT_TRUE(w->selection().empty());
    EXPECT_TRUE(w->keepers().empty());
}

TEST_F(ExtraCopiesTest, TheAgeFilterNarrowsTheGroupsLikeTheSearch) {
    // A week after the moment 30: only what arrived before it counts.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(Instant::referenceOffset + 30 + 7 * 86400, Qt::UTC);
    w->setClock([now] { return now; });
    w->setAgeFilter(AgeFilter::week);
    w->selectExtraCopies();
    EXPECT_EQ(names(test::selectedUrls(*w)), (std::vector<std::string>{"photo-2.jpg", "setup (1).deb"}));
    EXPECT_EQ(names(keepers()), (std::vector<std::string>{"photo-1.jpg", "setup.deb"}));
}

}  // namespace
}  // namespace tarnwick
