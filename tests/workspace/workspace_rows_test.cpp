// SPDX-License-Identifier: GPL-3.0-or-later
// Publishing entries (groups, totals, selection) and which of them each section and search shows.
#include "workspace_fixture.h"

namespace tarnwick {
namespace {

using test::WorkspaceTest;

// Entries in a folder "/inbox" that need not exist.
EntryList entries(const std::vector<test::EntrySpec>& specs) {
    return test::makeEntries(specs, "/inbox");
}

template <class List>
std::vector<std::string> names(const List& entries) {
    std::vector<std::string> out;
    for (const Entry& e : entries) out.push_back(e.url.fileName());
    return out;
}

TEST_F(WorkspaceTest, ApplyingEntriesGroupsIdenticalContentByNameAndCarriesTheSelection) {
    w->applyEntries(entries({{.name = "b.txt", .bytes = 10, .digest = "D2"}, {.name = "gone.txt"}}));
    select({"b.txt", "gone.txt"});
    // Whoever hears of the rows first already reads the groups and total made from them.
    std::vector<std::pair<std::size_t, qint64>> heard;
    QObject::connect(w.get(), &Workspace::rowsChanged,
                     [&] { heard.emplace_back(w->duplicateSets().size(), w->totalBytes()); });
    w->applyEntries(entries({
        {.name = "z.txt", .bytes = 10, .digest = "D1"},
        {.name = "b.txt", .bytes = 10, .digest = "D2"},
        {.name = "c.txt", .bytes = 10, .digest = "D1"},
        {.name = "a.txt", .bytes = 10, .digest = "D2"},
        {.name = "single.txt", .bytes = 10, .digest = "D3"},
        {.name = "same size.txt", .bytes = 10},
        {.name = "same size 2.txt", .bytes = 10},
    }));
    EXPECT_EQ(names(w->rows()), (std::vector<std::string>{"z.txt", "b.txt", "c.txt", "a.txt", "single.txt",
                                                          "same size.txt", "same size 2.txt"}));
    ASSERT_EQ(w->duplicateSets().size(), 2u);
    EXPECT_EQ(namesAt(w->duplicateSets()[0]), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(namesAt(w->duplicateSets()[1]), (std::vector<std::string>{"c.txt", "z.txt"}));
    EXPECT_EQ(w->duplicateFiles(), 4u);
    EXPECT_EQ(w->groupOf(0), 1) << "z.txt";
    EXPECT_EQ(w->groupOf(4), -1) << "single.txt";
    EXPECT_EQ(w->totalBytes(), 70);
    // The same file, unchanged, at its new place; the one that went is no longer chosen.
    EXPECT_EQ(test::selectedUrls(*w), UrlSet{FileUrl::fromPath("/inbox/b.txt")});
    EXPECT_EQ(w->selection(), RowList{1});
    EXPECT_EQ(heard, (std::vector<std::pair<std::size_t, qint64>>{{2u, 70}}));

    w->applyEntries({});
    EXPECT_TRUE(w->duplicateSets().empty());
    EXPECT_EQ(w->duplicateFiles(), 0u);
    EXPECT_EQ(w->totalBytes(), 0);
    EXPECT_TRUE(w->selection().empty());
}

TEST_F(WorkspaceTest, SectionsAndSearchChooseTheVisibleRows) {
    w->applyEntries(entries({
        {.name = "Setup.dmg", .bytes = 1, .kind = Kind::installers, .origins = {"https://downloads.example.com/setup"}},
        {.name = "report.pdf", .bytes = 1, .origins = {"https://files.example.org/r"}, .digest = "D"},
        {.name = "report copy.pdf", .bytes = 1, .digest = "D"},
        {.name = "café menu.pdf", .bytes = 1},
        {.name = "cafe.txt", .bytes = 1},
        {.name = "Cafe\u0301 noir.pdf", .bytes = 1},  // the accent as a combining mark
        {.name = "tab\there.txt", .bytes = 1},         // searched as it reads: "tab\u0009here.txt"
    }));
    struct Case {
        Section section;
        QString query;
        std::vector<std::string> visible;
    };
    const std::string decomposed = "Cafe\u0301 noir.pdf";
    const std::string tab = "tab\there.txt";
    const std::vector<Case> cases = {
        {Section::inbox, "", {"Setup.dmg", "report.pdf", "report copy.pdf", "café menu.pdf", "cafe.txt", decomposed, tab}},
        {Section::installers, "", {"Setup.dmg"}},
        {Section::installers, "report", {}},
        {Section::duplicates, "", {"report.pdf", "report copy.pdf"}},
        {Section::duplicates, "COPY", {"report copy.pdf"}},
        {Section::inbox, "DOWNLOADS", {"Setup.dmg"}},       // the host, in other case
        {Section::inbox, "FILES.EXAMPLE", {"report.pdf"}},  // host only: the name does not contain it
        {Section::inbox, "CAFÉ", {"café menu.pdf", decomposed}},  // case only, never the accent
        {Section::inbox, "cafe", {"cafe.txt"}},
        {Section::inbox, QString::fromUtf8("cafe\u0301"), {"café menu.pdf", decomposed}},  // typed decomposed
        {Section::inbox, " ", {"report copy.pdf", "café menu.pdf", decomposed}},
        {Section::inbox, "B\\U0009H", {tab}},  // the escape, in other case
        {Section::inbox, "\t", {}},             // never the hidden character itself
        {Section::inbox, "E.TXT", {"cafe.txt", tab}},
        {Section::activity, "report", {}},  // the activity lists moves, not files
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.section)) + " / " + c.query.toStdString());
        w->setSection(c.section);
        w->setQuery(c.query);
        EXPECT_EQ(namesAt(w->visibleRows()), c.visible);
    }
}

TEST_F(WorkspaceTest, AssigningASectionAlwaysEmptiesTheSelection) {
    w->applyEntries(entries({{.name = "a.txt", .bytes = 1}, {.name = "b.txt", .bytes = 1}}));
    select({"a.txt"});
    w->setSection(Section::inbox);
    EXPECT_TRUE(w->selection().empty());

    // And the selected entries come in row order, ignoring selected URLs that are not rows.
    test::selectUrls(*w, {row("b.txt").url, row("a.txt").url, FileUrl::fromPath("/inbox/gone.txt")});
    EXPECT_EQ(w->selection(), (RowList{0, 1}));
    EXPECT_EQ(names(w->selectedEntries()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

}  // namespace
}  // namespace tarnwick
