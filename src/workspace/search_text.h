// SPDX-License-Identifier: GPL-3.0-or-later
// What the search compares an entry by, made once per list of rows (off the GUI thread when the
// rows come from a scan) so that a keystroke over 100,000 rows only compares.
#pragma once

#include "records/entry.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace tarnwick {

// Every row's file name and source host in searchForm. A million rows are kept in a few large
// blocks rather than two strings a row. Most names are plain printable ASCII, which their path
// already holds exactly as the search compares them: only the other names are kept, end to end in
// one text. Each distinct host is kept once (a folder's files come from far fewer hosts than
// there are files).
class SearchTexts {
public:
    std::size_t size() const { return hostOf_.size(); }
    bool empty() const { return hostOf_.empty(); }
    // Whether the row's name or source host contains `query` (in searchForm), ignoring letter case
    // and nothing else; an empty query matches. `entry` is the row's entry in the list these texts
    // were made from.
    bool matches(std::size_t row, const Entry& entry, const QString& query) const;

private:
    friend SearchTexts searchTexts(const std::vector<Entry>& entries);
    std::vector<char16_t> names_;         // the names that are not their path's last part as it is
    std::vector<std::uint32_t> nameEnds_;  // per row, where its name ends in names_ (none kept: where the last one ended)
    std::vector<QString> hosts_;          // distinct hosts; the first is the empty one
    std::vector<std::uint32_t> hostOf_;   // per row, its host's index in hosts_
};

// Names and hosts in searchForm.
SearchTexts searchTexts(const std::vector<Entry>& entries);

// The one Unicode form the search compares in (NFC), for texts and queries alike: a composed "é" and
// "e" followed by a combining accent are then the same text, and an accent is never dropped.
QString searchForm(const QString& text);

// Whether `text` contains `query`, ignoring letter case and nothing else (an accented letter
// stays different from the plain one).
bool containsIgnoringCase(QStringView text, const QString& query);

}  // namespace tarnwick
