#include "scanner/verify_duplicates.h"

#include "scanner/cancellation.h"
#include "scanner/concurrent_compact_map.h"
#include "scanner/content_digest.h"
#include "scanner/lanes.h"

#include <QLocale>

#include <sys/mman.h>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>

namespace tarnwick {

namespace {

struct Digested {
    std::size_t index;  // into the entries
    std::string digest;
    // The full digest too, when the sample read already held the whole content.
    std::optional<std::string> full;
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

// A content read that fails for any reason other than a stop gives nothing.
template <typename Read>
auto orNothing(Read&& read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const ScanCancelled&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Anonymous memory populated when it is mapped: one call instead of a page fault per 4 KiB page.
class Arena {
public:
    Arena() = default;
    ~Arena() { release(); }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // At least `bytes` of room; grows (never shrinks) as later batches need more.
    unsigned char* room(std::size_t bytes) {
        if (bytes > size_) {
            release();
            void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (memory == MAP_FAILED) throw std::bad_alloc();
            data_ = static_cast<unsigned char*>(memory);
            size_ = bytes;
        }
        return data_;
    }

private:
    void release() {
        if (data_) ::munmap(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

// The most one batch of small reads holds; two batches are in memory at a time.
constexpr std::size_t batchBytes = std::size_t{16} << 20;

struct Slot {
    std::size_t index;   // into the entries
    std::size_t offset;  // into the batch's arena
    std::size_t length;  // room, then what was read
};

// Reading small files costs system calls; hashing them costs processor time, and far more of it.
// So the reading stays within contentReads lanes (never more files open at once), while what was
// read is hashed in the remaining lanes of metadataWorkers (the reading lanes keep their cores):
// batch by batch, one batch hashed while the next is read into the other arena. `room(entry)` is what a read
// needs, `read(entry, slot)` reads and gives the byte count (it may throw), `hash(entry, bytes)` gives the
// result.
template <typename Room, typename Read, typename Hash>
std::vector<Digested> readThenHash(const std::vector<Entry>& entries, const std::vector<std::size_t>& indices,
                                   Room room, Read read, Hash hash, const std::stop_token& stop) {
    const auto readWidth = static_cast<std::size_t>(contentReads());
    const auto hashWidth = static_cast<std::size_t>(std::max(1, metadataWorkers() - contentReads()));
    std::vector<Digested> results;
    if (indices.empty()) return results;

    Arena arenas[2];

    std::vector<Digested> hashed;
    std::exception_ptr hashFailure;
    std::jthread hasher;  // declared last: leaving early joins it before what it uses goes away

    auto collectHashed = [&] {
        if (hasher.joinable()) hasher.join();
        if (hashFailure) std::rethrow_exception(hashFailure);
        std::move(hashed.begin(), hashed.end(), std::back_inserter(results));
        hashed.clear();
    };

    std::size_t next = 0;
    for (int turn = 0; next < indices.size(); turn ^= 1) {
        std::vector<Slot> batch;
        std::size_t used = 0;
        for (; next < indices.size(); ++next) {
            const std::size_t need = room(entries[indices[next]]);
            if (!batch.empty() && used + need > batchBytes) break;
            batch.push_back(Slot{indices[next], used, need});
            used += need;
        }
        unsigned char* const base = arenas[turn].room(used);
        std::vector<Slot> filled = concurrentCompactMap(
            batch, readWidth,
            [&entries, &read, base](const Slot& slot) -> std::optional<Slot> {
                auto length = orNothing(
                    [&] { return read(entries[slot.index], std::span(base + slot.offset, slot.length)); });
                if (!length) return std::nullopt;
                return Slot{slot.index, slot.offset, *length};
            },
            stop);

        collectHashed();  // the previous batch, hashed meanwhile from the other arena
        hasher = std::jthread(
            [&entries, &hash, &hashed, &hashFailure, &stop, hashWidth, base, filled = std::move(filled)] {
                try {
                    hashed = concurrentCompactMap(
                        filled, hashWidth,
                        [&entries, &hash, base](const Slot& slot) -> std::optional<Digested> {
                            return hash(slot.index, entries[slot.index],
                                        std::span<const unsigned char>(base + slot.offset, slot.length));
                        },
                        stop);
                } catch (...) {
                    hashFailure = std::current_exception();
                }
            });
    }
    collectHashed();
    return results;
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

    // Sample pass. A file of at most 32 KiB is read whole for its sample, so its full digest costs
    // only the hashing, done here, and the full pass need not open it again.
    const std::vector<Digested> samples = readThenHash(
        entries, candidates, sampleReadSize, readSample,
        [](std::size_t index, const Entry& entry,
           std::span<const unsigned char> bytes) -> std::optional<Digested> {
            Digested result{index, sampleDigestOf(entry, bytes), std::nullopt};
            if (entry.stamp.bytes <= static_cast<std::int64_t>(sampleRangeBytes))
                result.full = result.digest;  // one range: the sample is the whole content
            else if (entry.stamp.bytes <= static_cast<std::int64_t>(sampleReadBytes))
                result.full = digestText(bytes);
            return result;
        },
        stop);

    std::vector<std::pair<std::pair<std::int64_t, std::string>, std::size_t>> bySample;
    bySample.reserve(samples.size());
    std::vector<const std::string*> fullFromSample(entries.size(), nullptr);
    for (const Digested& sample : samples) {
        bySample.push_back({{entries[sample.index].stamp.bytes, sample.digest}, sample.index});
        if (sample.full) fullFromSample[sample.index] = &*sample.full;
    }
    const std::vector<std::size_t> sampleMatches = membersOfGroups(bySample);

    // Full pass: a digest taken over from the last scan or known from the sample read is used as it
    // is; the other files are streamed.
    std::vector<Digested> full;
    std::vector<std::size_t> fullReads;
    for (std::size_t index : sampleMatches) {
        const Entry& entry = entries[index];
        if (entry.digest)
            full.push_back(Digested{index, *entry.digest, std::nullopt});
        else if (fullFromSample[index])
            full.push_back(Digested{index, *fullFromSample[index], std::nullopt});
        else
            fullReads.push_back(index);
    }
    throwIfCancelled(stop);

    std::vector<Digested> streamed = concurrentCompactMap(
        fullReads, static_cast<std::size_t>(contentReads()),
        [&entries](std::size_t index, const std::stop_token& laneStop) -> std::optional<Digested> {
            auto digest =
                orNothing([&] { return contentDigest(entries[index], DigestMode::fullDigest, laneStop); });
            if (!digest) return std::nullopt;
            return Digested{index, std::move(*digest), std::nullopt};
        },
        stop);
    std::move(streamed.begin(), streamed.end(), std::back_inserter(full));

    // A digest from the last scan survives only if its entry made it through both stages again.
    for (Entry& entry : entries) entry.digest.reset();
    for (Digested& result : full) entries[result.index].digest = std::move(result.digest);
    return entries;
}

}  // namespace tarnwick
