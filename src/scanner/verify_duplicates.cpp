#include "scanner/verify_duplicates.h"

#include "scanner/cancellation.h"
#include "scanner/concurrent_compact_map.h"
#include "scanner/content_digest.h"
#include "scanner/lanes.h"

#include <QLocale>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace tarnwick {

namespace {

struct Digested {
    std::size_t index;  // into the entries
    std::string digest;
};

// The runs of two or more equal keys, flattened again: the groups matter only as a filter.
template <typename Key>
std::vector<std::size_t> membersOfGroups(std::vector<std::pair<Key, std::size_t>>& keyed) {
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::size_t> members;
    for (std::size_t start = 0; start < keyed.size();) {
        std::size_t end = start + 1;
        while (end < keyed.size() && keyed[end].first == keyed[start].first) ++end;
        if (end - start >= 2)
            for (std::size_t k = start; k < end; ++k) members.push_back(keyed[k].second);
        start = end;
    }
    return members;
}

// A content read that fails for any reason other than a stop gives no digest.
std::optional<std::string> digestOrNothing(const Entry& entry, DigestMode mode, const std::stop_token& stop) {
    try {
        return contentDigest(entry, mode, stop);
    } catch (const ScanCancelled&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

QString verifyingText(std::size_t candidates) {
    return QStringLiteral("Verifying ") + QLocale().toString(static_cast<qulonglong>(candidates)) +
           QStringLiteral(" possible matches");
}

std::vector<Entry> verifyDuplicates(std::vector<Entry> entries, const ScanProgress& progress,
                                    std::stop_token stop) {
    // Files with more than one hard link never take part: they are one file under several names.
    std::vector<std::pair<std::int64_t, std::size_t>> bySize;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].stamp.links == 1) bySize.emplace_back(entries[i].stamp.bytes, i);
    const std::vector<std::size_t> candidates = membersOfGroups(bySize);

    if (progress) progress(verifyingText(candidates.size()));

    const auto width = static_cast<std::size_t>(contentReads());
    const std::vector<Digested> samples = concurrentCompactMap(
        candidates, width,
        [&entries](std::size_t index, const std::stop_token& laneStop) -> std::optional<Digested> {
            auto digest = digestOrNothing(entries[index], DigestMode::sampleDigest, laneStop);
            if (!digest) return std::nullopt;
            return Digested{index, std::move(*digest)};
        },
        stop);

    std::vector<std::pair<std::pair<std::int64_t, std::string>, std::size_t>> bySample;
    bySample.reserve(samples.size());
    for (const Digested& sample : samples)
        bySample.push_back({{entries[sample.index].stamp.bytes, sample.digest}, sample.index});
    const std::vector<std::size_t> sampleMatches = membersOfGroups(bySample);

    std::vector<Digested> full = concurrentCompactMap(
        sampleMatches, width,
        [&entries](std::size_t index, const std::stop_token& laneStop) -> std::optional<Digested> {
            const Entry& entry = entries[index];
            if (entry.digest) return Digested{index, *entry.digest};
            auto digest = digestOrNothing(entry, DigestMode::fullDigest, laneStop);
            if (!digest) return std::nullopt;
            return Digested{index, std::move(*digest)};
        },
        stop);

    // A digest from the last scan survives only if its entry made it through both stages again.
    for (Entry& entry : entries) entry.digest.reset();
    for (Digested& result : full) entries[result.index].digest = std::move(result.digest);
    return entries;
}

}  // namespace tarnwick
