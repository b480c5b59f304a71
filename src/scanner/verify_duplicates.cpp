// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/verify_duplicates.h"

#include "scanner/cancellation.h"
#include "scanner/content_lanes.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

namespace tarnwick {

namespace {

// The runs of two or more equal keys, flattened again: the groups matter only as a filter.
template <typename Key>
std::vector<std::size_t> membersOfGroups(std::vector<std::pair<Key, std::size_t>>& keyed) {
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::size_t> members;
    members.reserve(keyed.size());  // only what is filled becomes resident
    for (std::size_t start = 0; start < keyed.size();) {
        std::size_t end = start + 1;
        while (end < keyed.size() && keyed[end].first == keyed[start].first) ++end;
        if (end - start >= 2)
            for (std::size_t k = start; k < end; ++k) members.push_back(keyed[k].second);
        start = end;
    }
    return members;
}

}  // namespace

QString verifyingText(std::size_t candidates) {
    const int count = static_cast<int>(candidates);
    return QCoreApplication::translate("Workspace", "Verifying %Ln possible matches", nullptr, count);
}

std::vector<Entry> verifyDuplicates(std::vector<Entry> entries, const ScanProgress& progress,
                                    std::stop_token stop, const SampleKeys* known, SampleKeys* learned) {
    // Files with more than one hard link never take part: they are one file under several names.
    std::vector<std::pair<std::int64_t, std::size_t>> bySize;
    bySize.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].stamp.links == 1) bySize.emplace_back(entries[i].stamp.bytes, i);
    const std::vector<std::size_t> candidates = membersOfGroups(bySize);
    std::vector<std::pair<std::int64_t, std::size_t>>().swap(bySize);

    if (progress) progress(verifyingText(candidates.size()));

    // Sample pass. A file of at most 32 KiB is read whole for its sample, so its full digest costs
    // only the hashing, done there, and the full pass need not open it again.
    const std::vector<SampleMatch> sampleMatches = sampleMatchesOf(entries, candidates, stop, known, learned);

    // Full pass: a digest taken over from the last scan or known from the sample read is used as it
    // is; the other files are read in full.
    std::vector<FullDigest> full;
    std::vector<std::size_t> fullReads;
    for (const SampleMatch& match : sampleMatches) {
        const Entry& entry = entries[match.index];
        if (entry.digest)
            full.push_back(FullDigest{match.index, std::string(*entry.digest)});
        else if (match.full)
            full.push_back(FullDigest{match.index, *match.full});
        else
            fullReads.push_back(match.index);
    }
    throwIfCancelled(stop);

    std::vector<FullDigest> streamed = fullDigestsOf(entries, std::move(fullReads), stop);
    std::move(streamed.begin(), streamed.end(), std::back_inserter(full));

    // A digest from the last scan survives only if its entry made it through both stages again.
    for (Entry& entry : entries) entry.digest.reset();
    for (FullDigest& result : full) entries[result.index].digest = std::move(result.digest);
    return entries;
}

}  // namespace tarnwick
