// SPDX-License-Identifier: GPL-3.0-or-later
// What the search compares an entry by, made once per list of rows (off the GUI thread when the
// rows come from a scan) so that a keystroke over 100,000 rows only compares.
#pragma once

#include "records/entry.h"

#include <QString>

#include <vector>

namespace tarnwick {

struct SearchText {
    QString name;  // the file name
    QString host;  // the source host; empty when there is none
};

// Names and hosts in searchForm.
std::vector<SearchText> searchTexts(const std::vector<Entry>& entries);

// The one Unicode form the search compares in (NFC), for texts and queries alike: a composed "é" and
// "e" followed by a combining accent are then the same text, and an accent is never dropped.
QString searchForm(const QString& text);

// Whether `text` contains `query`, ignoring letter case and nothing else (an accented letter
// stays different from the plain one).
bool containsIgnoringCase(const QString& text, const QString& query);

}  // namespace tarnwick
