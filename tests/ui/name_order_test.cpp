// SPDX-License-Identifier: GPL-3.0-or-later
// The file list's name order across rescans: whatever it carries over from the last rows, it must give
// the order a fresh sort of the new rows gives.
#include "ui/files/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

struct File {
    std::string name;
    std::uint64_t inode;
};

std::vector<Entry> rowsOf(const std::vector<File>& files) {
    std::vector<Entry> rows;
    for (const File& f : files) {
        Entry e;
        e.url = FileUrl::fromPath("/inbox/" + f.name);
        e.stamp.device = 1;
        e.stamp.inode = f.inode;
        rows.push_back(e);
    }
    return rows;
}

std::vector<std::string> namesIn(const std::vector<Entry>& rows, const std::vector<int>& order) {
    std::vector<std::string> names;
    for (int row : order) names.push_back(rows[static_cast<std::size_t>(row)].url.fileName());
    return names;
}

// Ten files f 1.txt ... f 10.txt, newest (highest number) first, each its own inode.
std::vector<File> tenFiles() {
    std::vector<File> files;
    for (int i = 10; i >= 1; --i) files.push_back({"f " + std::to_string(i) + ".txt", std::uint64_t(i)});
    return files;
}

TEST(NameOrderTest, ARescanGivesTheOrderOfAFreshSort) {
    struct Case {
        std::string name;
        std::vector<File> before, after;
        std::vector<std::string> sorted;
    };
    std::vector<File> reversed = tenFiles();
    std::reverse(reversed.begin(), reversed.end());
    std::vector<File> replaced = tenFiles();
    replaced[3].inode = 70;  // f 7.txt: a new file under the old name
    std::vector<std::string> ten;
    for (int i = 1; i <= 10; ++i) ten.push_back("f " + std::to_string(i) + ".txt");

    const std::vector<Case> cases = {
        {"unchanged", tenFiles(), tenFiles(), ten},
        {"same files, rows in another order", tenFiles(), reversed, ten},
        {"a file replaced under its name", tenFiles(), replaced, ten},
        {"equal names swap their rows",
         {{"A.txt", 1}, {"a.txt", 2}, {"b.txt", 3}},
         {{"a.txt", 2}, {"A.txt", 1}, {"b.txt", 3}},
         {"a.txt", "A.txt", "b.txt"}},
        {"a hard link: one inode, two names",
         {{"b.txt", 1}, {"c.txt", 2}},
         {{"z.txt", 1}, {"b.txt", 1}, {"c.txt", 2}},
         {"b.txt", "c.txt", "z.txt"}},
        {"mostly new files",
         {{"m.txt", 1}},
         {{"d.txt", 4}, {"c 10.txt", 3}, {"C 9.txt", 2}, {"m.txt", 1}},
         {"C 9.txt", "c 10.txt", "d.txt", "m.txt"}},
        {"all gone", tenFiles(), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameOrder carried;
        const std::vector<Entry> before = rowsOf(c.before);
        carried.sort(before);
        const std::vector<Entry> after = rowsOf(c.after);
        const std::vector<int> order = carried.sort(after);
        EXPECT_EQ(namesIn(after, order), c.sorted);
        EXPECT_EQ(order, NameOrder().sort(after));
        EXPECT_EQ(carried.order(), order);
    }
}

}  // namespace
}  // namespace tarnwick
