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
// blocks rather than two strings a row: the names end to end in one text, and each distinct host
// once (a folder's files come from far fewer hosts than there are files).
class SearchTexts {
public:
    std::size_t size() const { return hostOf_.size(); }
    bool empty() const { return hostOf_.empty(); }
    QStringView name(std::size_t row) const;
    QStringView host(std::size_t row) const;  // empty when the row has none

private:
    friend SearchTexts searchTexts(const std::vector<Entry>& entries);
    std::vector<char16_t> names_;
    std::vector<std::size_t> nameEnds_;     // per row, where its name ends in names_
    std::vector<QString> hosts_;            // distinct hosts; the first is the empty one
    std::vector<std::uint32_t> hostOf_;     // per row, its host's index in hosts_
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
