// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/content_lanes.h"

#include "scanner/cancellation.h"
#include "scanner/content_digest.h"
#include "scanner/lanes.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <thread>
#include <tuple>
#include <utility>

namespace tarnwick {

namespace {

// Anonymous memory populated when it is mapped: one call instead of a page fault per 4 KiB page.
class Arena {
public:
    explicit Arena(std::size_t bytes) : size_(std::max<std::size_t>(bytes, 1)) {
        void* memory =
            ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<unsigned char*>(memory);
    }
    ~Arena() { ::munmap(data_, size_); }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    unsigned char* data() const { return data_; }

private:
    std::size_t size_;
    unsigned char* data_;
};

// Runs read(lane, laneStop) in contentReads threads and waits for all of them; then rethrows the
// first failure, or ScanCancelled when the scan was stopped. A failure in one lane stops the others
// (their laneStop is requested).
template <typename Read>
void runLanes(const std::stop_token& stop, Read read) {
    const int readers = contentReads();
    std::stop_source halt;
    std::stop_callback onStop(stop, [&halt] { halt.request_stop(); });
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    {
        std::vector<std::jthread> lanes;
        lanes.reserve(static_cast<std::size_t>(readers));
        try {
            for (int lane = 0; lane < readers; ++lane)
                lanes.emplace_back([&, lane] {
                    try {
                        read(lane, halt.get_token());
                    } catch (...) {
                        if (!failed.exchange(true)) failure = std::current_exception();
                        halt.request_stop();
                    }
                });
        } catch (...) {
            halt.request_stop();  // the lanes already started end; the jthreads join on the way out
            throw;
        }
    }
    if (failure) std::rethrow_exception(failure);
    throwIfCancelled(stop);
}

// The lanes' lists as one, with room for `more` besides.
template <typename T>
std::vector<T> joined(std::vector<std::vector<T>>& perLane, std::size_t more = 0) {
    std::size_t total = more;
    for (const auto& lane : perLane) total += lane.size();
    std::vector<T> all;
    all.reserve(total);
    // Each lane's list goes once moved, so the whole is not held twice.
    for (auto& lane : perLane) {
        std::move(lane.begin(), lane.end(), std::back_inserter(all));
        std::vector<T>().swap(lane);
    }
    return all;
}

// The pieces of one size group whose samples are equal as bytes, run by run.
template <typename Piece, typename Bytes, typename Each>
void forEachEqualRun(std::vector<Piece*>& pieces, Bytes bytes, Each each) {
    auto less = [&bytes](const Piece* a, const Piece* b) {
        const std::span<const unsigned char> x = bytes(*a), y = bytes(*b);
        if (x.size() != y.size()) return x.size() < y.size();
        return std::memcmp(x.data(), y.data(), x.size()) < 0;
    };
    std::sort(pieces.begin(), pieces.end(), less);
    for (std::size_t start = 0; start < pieces.size();) {
        std::size_t end = start + 1;
        while (end < pieces.size() && !less(pieces[start], pieces[end])) ++end;
        if (end - start >= 2) each(std::span<Piece*>(pieces.data() + start, end - start));
        start = end;
    }
}

// The samples of one size are compared as bytes when they fit in this together; a larger group is
// matched by the samples' keys.
constexpr std::size_t groupBytes = std::size_t{1} << 20;

}  // namespace

std::vector<SampleMatch> sampleMatchesOf(const std::vector<Entry>& entries,
                                         const std::vector<std::size_t>& allCandidates, std::stop_token stop,
                                         const SampleKeys* known,
                                         SampleKeys* learned) {
    if (allCandidates.empty()) {
        if (learned) *learned = SampleKeys();
        return {};
    }
    // One candidate's key, read or known, for the matching across what was read and what was known.
    struct Keyed {
        std::int64_t bytes;
        SampleKey key;
        std::size_t index;
        enum class State : std::uint8_t {
            unconfirmed,  // read; its stamp not yet confirmed
            confirmed,    // read and confirmed, or known
            matched,      // matched as bytes and confirmed: already among the matches
            dropped,      // changed after the read
            absent,       // not read, or not keyed
        } state = State::absent;
    };
    using State = Keyed::State;
    std::vector<Keyed> knownKeys;
    std::vector<std::size_t> toRead;
    if (known && !known->empty()) {
        knownKeys.reserve(allCandidates.size());  // only what is filled becomes resident
        for (std::size_t index : allCandidates) {
            if (std::optional<SampleKey> key = known->find(entries[index]))
                knownKeys.push_back(Keyed{entries[index].stamp.bytes, *key, index, State::confirmed});
            else
                toRead.push_back(index);
        }
    }
    const std::vector<std::size_t>& candidates = known && !known->empty() ? toRead : allCandidates;
    // Keys are worth their hashing only when something reads them: the next scan, or a known key.
    const bool keyed = learned || !knownKeys.empty();
    struct Piece {
        std::size_t index;   // into the entries
        std::size_t place;   // into bySize
        std::size_t offset;  // into the lane's buffer
        std::size_t length;
    };

    // The size groups, each a run of this list. Each candidate is listed with its size, so that
    // sorting and grouping never reach into the entries.
    std::vector<std::pair<std::int64_t, std::size_t>> bySize;
    bySize.reserve(candidates.size());
    for (std::size_t index : candidates) bySize.emplace_back(entries[index].stamp.bytes, index);
    std::sort(bySize.begin(), bySize.end());
    std::vector<std::pair<std::size_t, std::size_t>> sizeGroups;
    for (std::size_t start = 0; start < bySize.size();) {
        std::size_t end = start + 1;
        while (end < bySize.size() && bySize[end].first == bySize[start].first) ++end;
        sizeGroups.emplace_back(start, end);
        start = end;
    }

    const int readers = contentReads();
    // One buffer per lane, used over and over: the samples of a size group are compared and hashed
    // right after they are read, while they are still in that processor's cache.
    Arena arena(static_cast<std::size_t>(readers) * groupBytes);
    std::atomic<std::size_t> next{0};
    std::vector<std::vector<SampleMatch>> matches(static_cast<std::size_t>(readers));
    // Every sample read (when keys are wanted) and the samples of groups too large to be compared in
    // one buffer, by key: each candidate in its own place (its place in bySize), so that the lanes
    // share one array, with room for the known keys after them.
    std::vector<Keyed> byKey;
    byKey.reserve(bySize.size() + knownKeys.size());
    byKey.resize(bySize.size());
    // The full digests of the samples keyed in `byKey` that held their whole file.
    std::vector<std::vector<FullDigest>> wholes(static_cast<std::size_t>(readers));

    auto read = [&](int lane, const std::stop_token& laneStop) {
        unsigned char* const base = arena.data() + static_cast<std::size_t>(lane) * groupBytes;
        auto& found = matches[static_cast<std::size_t>(lane)];
        auto& whole = wholes[static_cast<std::size_t>(lane)];
        // Room for every candidate, so that the list never moves as it grows: only what is filled
        // becomes resident.
        found.reserve(candidates.size());
        std::vector<Piece> pieces;
        std::vector<Piece*> run;
        auto bytesOf = [base](const Piece& piece) {
            return std::span<const unsigned char>(base + piece.offset, piece.length);
        };
        // Reads one sample into the buffer at `used`; nothing when the file cannot be read.
        auto readInto = [&](std::size_t& used, std::size_t place) {
            const std::size_t index = bySize[place].second;
            const Entry& entry = entries[index];
            const std::size_t need = sampleReadSize(entry);
            try {
                const std::size_t got = readSampleUnconfirmed(entry, std::span(base + used, need));
                pieces.push_back(Piece{index, place, used, got});
                used += got;
            } catch (const std::exception&) {
                // unreadable or changed: the file leaves the verification
            }
        };
        // The second stamp check needs only the path, so it is made after the file was closed, and
        // only for files that still matter.
        auto unchanged = [&entries](const Piece& piece) {
            try {
                confirmStamp(entries[piece.index]);
                return true;
            } catch (const FileReadError&) {
                return false;
            }
        };
        // The pieces read of one size group, compared as bytes.
        auto compare = [&] {
            run.clear();
            for (Piece& piece : pieces) run.push_back(&piece);
            if (keyed)
                for (const Piece& piece : pieces)
                    byKey[piece.place] = Keyed{bySize[piece.place].first,
                                               sampleKeyOf(base + piece.offset, piece.length), piece.index,
                                               State::unconfirmed};
            auto keyOf = [&](const Piece* piece) -> Keyed& { return byKey[piece->place]; };
            forEachEqualRun(run, bytesOf, [&](std::span<Piece*> equal) {
                std::size_t kept = 0;
                for (Piece* piece : equal) {
                    if (unchanged(*piece))
                        equal[kept++] = piece;
                    else if (keyed)
                        keyOf(piece).state = State::dropped;
                }
                if (kept < 2) return;
                // Equal samples within 32 KiB are equal contents: one digest serves them all.
                std::optional<std::string> digest;
                if (bySize[equal[0]->place].first <= static_cast<std::int64_t>(sampleReadBytes))
                    digest = digestText(bytesOf(*equal[0]));
                for (std::size_t k = 0; k < kept; ++k) {
                    found.push_back(SampleMatch{equal[k]->index, digest});
                    if (keyed) keyOf(equal[k]).state = State::matched;
                }
            });
        };
        // A sample of a group too large to compare as bytes: matched by its key afterwards.
        auto keyAlone = [&](const Piece& piece) {
            if (!unchanged(piece)) return;
            const Entry& entry = entries[piece.index];
            if (entry.stamp.bytes <= static_cast<std::int64_t>(sampleReadBytes))  // read whole
                whole.push_back(FullDigest{piece.index, digestText(bytesOf(piece))});
            byKey[piece.place] = Keyed{entry.stamp.bytes, sampleKeyOf(base + piece.offset, piece.length),
                                       piece.index, State::confirmed};
        };

        for (std::size_t g; (g = next.fetch_add(1, std::memory_order_relaxed)) < sizeGroups.size();) {
            const auto [start, end] = sizeGroups[g];
            const std::size_t need = sampleReadSize(entries[bySize[start].second]);
            if (need * (end - start) <= groupBytes) {
                pieces.clear();
                std::size_t used = 0;
                for (std::size_t k = start; k < end; ++k) {
                    throwIfCancelled(laneStop);
                    readInto(used, k);
                }
                // A sample alone among those read matches nothing, unless a known one.
                if (pieces.size() >= 2 || (pieces.size() == 1 && keyed)) compare();
                continue;
            }
            for (std::size_t k = start; k < end; ++k) {
                throwIfCancelled(laneStop);
                pieces.clear();
                std::size_t used = 0;
                readInto(used, k);
                if (!pieces.empty()) keyAlone(pieces.front());
            }
        }
    };

    runLanes(stop, read);

    std::vector<SampleMatch> result = joined(matches);
    byKey.erase(std::remove_if(byKey.begin(), byKey.end(),
                               [](const Keyed& keyed) { return keyed.state == State::absent; }),
                byKey.end());
    std::move(knownKeys.begin(), knownKeys.end(), std::back_inserter(byKey));
    std::vector<Keyed>().swap(knownKeys);
    std::vector<FullDigest> whole = joined(wholes);
    std::sort(whole.begin(), whole.end(),
              [](const FullDigest& a, const FullDigest& b) { return a.index < b.index; });
    auto wholeOf = [&whole](std::size_t index) -> std::optional<std::string> {
        const auto at = std::lower_bound(whole.begin(), whole.end(), index,
                                         [](const FullDigest& d, std::size_t i) { return d.index < i; });
        if (at == whole.end() || at->index != index) return std::nullopt;
        return std::move(at->digest);
    };
    if (learned) {
        *learned = SampleKeys();
        learned->reserve(byKey.size());
        for (const Keyed& keyed : byKey) learned->add(entries[keyed.index], keyed.key);
    }
    // Runs of equal size and key: what was not matched as bytes already matches here (samples too
    // many for one slab, or a sample read against a known one). A sample read but not yet matched
    // has its stamp confirmed first, as every match has.
    std::sort(byKey.begin(), byKey.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.bytes, a.key, a.index) < std::tie(b.bytes, b.key, b.index);
    });
    for (std::size_t start = 0; start < byKey.size();) {
        std::size_t end = start + 1;
        while (end < byKey.size() && byKey[end].bytes == byKey[start].bytes &&
               byKey[end].key == byKey[start].key)
            ++end;
        std::size_t standing = 0;
        if (end - start >= 2) {
            for (std::size_t k = start; k < end; ++k) {
                Keyed& member = byKey[k];
                if (member.state == State::unconfirmed) {
                    try {
                        confirmStamp(entries[member.index]);
                        member.state = State::confirmed;
                    } catch (const FileReadError&) {
                        member.state = State::dropped;
                    }
                }
                if (member.state != State::dropped) ++standing;
            }
        }
        if (standing >= 2)
            for (std::size_t k = start; k < end; ++k)
                if (byKey[k].state == State::confirmed)
                    result.push_back(SampleMatch{byKey[k].index, wholeOf(byKey[k].index)});
        start = end;
    }
    return result;
}

std::vector<FullDigest> fullDigestsOf(const std::vector<Entry>& entries, std::vector<std::size_t> indices,
                                      std::stop_token stop) {
    if (indices.empty()) return {};
    // The largest file bounds the pass: it goes first.
    std::stable_sort(indices.begin(), indices.end(), [&entries](std::size_t a, std::size_t b) {
        return entries[a].stamp.bytes > entries[b].stamp.bytes;
    });
    std::atomic<std::size_t> next{0};
    std::vector<std::vector<FullDigest>> results(static_cast<std::size_t>(contentReads()));
    runLanes(stop, [&](int lane, const std::stop_token& laneStop) {
        for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < indices.size();) {
            throwIfCancelled(laneStop);
            try {
                results[static_cast<std::size_t>(lane)].push_back(
                    FullDigest{indices[k], contentDigest(entries[indices[k]], DigestMode::fullDigest, laneStop)});
            } catch (const ScanCancelled&) {
                throw;
            } catch (const std::exception&) {
                // unreadable or changed: the file leaves the verification
            }
        }
    });
    return joined(results);
}

}  // namespace tarnwick
