// SPDX-License-Identifier: GPL-3.0-or-later
// Which entries are exact duplicates: narrowed by size, then by a sample of the content, and only
// then confirmed by a digest of the whole content.
#pragma once

#include "records/entry.h"
#include "scanner/sample_keys.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <stop_token>
#include <vector>

namespace tarnwick {

// Receives the scan's progress texts on the scanning thread; the receiver moves them where it needs.
using ScanProgress = std::function<void(const QString& text)>;

// "Verifying 1,204 possible matches", the count in the user's locale with grouping.
QString verifyingText(std::size_t candidates);

// Gives the same entries, each with the full-content digest when its size and sample matched
// another entry's, and none otherwise. A digest the entry already carries (taken over from the last
// scan for an unchanged file) is used instead of reading the file in full again. Files that cannot
// be read or change meanwhile simply end without digest; the only exception is ScanCancelled.
// A sample key in `known` for an unchanged file stands for its sample, which is then not read (see
// sampleMatchesOf); `learned`, when given, receives the sample key of every size candidate.
std::vector<Entry> verifyDuplicates(std::vector<Entry> entries, const ScanProgress& progress,
                                    std::stop_token stop = {}, const SampleKeys* known = nullptr,
                                    SampleKeys* learned = nullptr);

}  // namespace tarnwick
