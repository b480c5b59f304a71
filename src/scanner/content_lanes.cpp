// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/content_lanes.h"

#include "scanner/cancellation.h"
#include "scanner/content_digest.h"
#include "scanner/lanes.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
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

// The reading lanes keep their processors; every other one hashes. Hashing lanes mostly wait while
// reading is the slower side, and then cost nothing.
int hashLanes() {
    return std::max(1, metadataWorkers() + 1 - contentReads());
}

// What the reading and hashing lanes of one pass share, all under one mutex. Readers wait for free
// room, hashers for work; a stop or a failure in any lane halts them all.
struct Handoff {
    explicit Handoff(int readers) : readersLeft(readers) {}

    std::mutex mutex;
    std::condition_variable work;  // hashers: something to hash, or no readers left
    std::condition_variable room;  // readers: a buffer came back
    bool halted = false;
    int readersLeft;

    void halt() {
        {
            std::lock_guard lock(mutex);
            halted = true;
        }
        work.notify_all();
        room.notify_all();
    }
    void readerDone() {
        {
            std::lock_guard lock(mutex);
            --readersLeft;
        }
        work.notify_all();
    }
};

// Runs read(lane) in contentReads threads and hash(lane) in hashLanes threads and waits for all of
// them; then rethrows the first failure, or ScanCancelled when the scan was stopped.
template <typename Read, typename Hash>
void runLanes(Handoff& handoff, int readers, int hashers, const std::stop_token& stop, Read read, Hash hash) {
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    auto guarded = [&](auto& body, int lane) {
        try {
            body(lane);
        } catch (...) {
            if (!failed.exchange(true)) failure = std::current_exception();
            handoff.halt();
        }
    };
    std::stop_callback onStop(stop, [&handoff] { handoff.halt(); });
    {
        std::vector<std::jthread> lanes;
        lanes.reserve(static_cast<std::size_t>(readers + hashers));
        try {
            for (int lane = 0; lane < readers; ++lane)
                lanes.emplace_back([&, lane] {
                    guarded(read, lane);
                    handoff.readerDone();
                });
            for (int lane = 0; lane < hashers; ++lane) lanes.emplace_back([&, lane] { guarded(hash, lane); });
        } catch (...) {
            handoff.halt();  // the lanes already started end; the jthreads join on the way out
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

// The pieces of a hand-over whose samples are equal as bytes, run by run.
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

// Full reads travel chunk by chunk; a reader runs at most this many chunks ahead of the hashing.
constexpr std::size_t chunksPerReader = 16;
constexpr std::size_t refillChunks = chunksPerReader / 2;
constexpr std::size_t aheadBytes = chunksPerReader * fullChunkBytes;

}  // namespace

std::vector<SampleMatch> sampleMatchesOf(const std::vector<Entry>& entries,
                                         const std::vector<std::size_t>& allCandidates, std::stop_token stop,
                                         const SampleKeys* known,
                                         std::vector<std::pair<std::size_t, SampleKey>>* learned) {
    if (allCandidates.empty()) return {};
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
        } state = State::unconfirmed;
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
        std::size_t offset;  // into the lane's buffer
        std::size_t length;
    };

    // The size groups, each a run of this list.
    std::vector<std::size_t> bySize = candidates;
    std::sort(bySize.begin(), bySize.end(), [&entries](std::size_t a, std::size_t b) {
        return std::pair(entries[a].stamp.bytes, a) < std::pair(entries[b].stamp.bytes, b);
    });
    std::vector<std::pair<std::size_t, std::size_t>> sizeGroups;
    for (std::size_t start = 0; start < bySize.size();) {
        std::size_t end = start + 1;
        while (end < bySize.size() && entries[bySize[end]].stamp.bytes == entries[bySize[start]].stamp.bytes)
            ++end;
        sizeGroups.emplace_back(start, end);
        start = end;
    }

    const int readers = contentReads();
    Handoff handoff(readers);
    // One buffer per lane, used over and over: the samples of a size group are compared and hashed
    // right after they are read, while they are still in that processor's cache.
    Arena arena(static_cast<std::size_t>(readers) * groupBytes);
    std::atomic<std::size_t> next{0};
    std::vector<std::vector<SampleMatch>> matches(static_cast<std::size_t>(readers));
    // Every sample read (when keys are wanted) and the samples of groups too large to be compared in
    // one buffer, by key.
    std::vector<std::vector<Keyed>> hashed(static_cast<std::size_t>(readers));
    // The full digests of the samples in `hashed` that held their whole file.
    std::vector<std::vector<FullDigest>> wholes(static_cast<std::size_t>(readers));

    auto read = [&](int lane) {
        unsigned char* const base = arena.data() + static_cast<std::size_t>(lane) * groupBytes;
        auto& found = matches[static_cast<std::size_t>(lane)];
        auto& keys = hashed[static_cast<std::size_t>(lane)];
        auto& whole = wholes[static_cast<std::size_t>(lane)];
        // Room for every candidate, so that the lists never move as they grow: only what is filled
        // becomes resident.
        found.reserve(candidates.size());
        keys.reserve(candidates.size());
        std::vector<Piece> pieces;
        std::vector<Piece*> run;
        auto bytesOf = [base](const Piece& piece) {
            return std::span<const unsigned char>(base + piece.offset, piece.length);
        };
        // Reads one sample into the buffer at `used`; nothing when the file cannot be read.
        auto readInto = [&](std::size_t& used, std::size_t index) {
            const Entry& entry = entries[index];
            const std::size_t need = sampleReadSize(entry);
            try {
                const std::size_t got = readSampleUnconfirmed(entry, std::span(base + used, need));
                pieces.push_back(Piece{index, used, got});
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
            const std::size_t keysBefore = keys.size();
            if (keyed)
                for (const Piece& piece : pieces)
                    keys.push_back(Keyed{entries[piece.index].stamp.bytes,
                                         sampleKeyOf(base + piece.offset, piece.length), piece.index,
                                         State::unconfirmed});
            // The key of a piece, pushed in the pieces' order above.
            auto keyOf = [&](const Piece* piece) -> Keyed& {
                return keys[keysBefore + static_cast<std::size_t>(piece - pieces.data())];
            };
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
                if (entries[equal[0]->index].stamp.bytes <= static_cast<std::int64_t>(sampleReadBytes))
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
            keys.push_back(Keyed{entry.stamp.bytes, sampleKeyOf(base + piece.offset, piece.length), piece.index,
                                 State::confirmed});
        };

        for (std::size_t g; (g = next.fetch_add(1, std::memory_order_relaxed)) < sizeGroups.size();) {
            const auto [start, end] = sizeGroups[g];
            const std::size_t need = sampleReadSize(entries[bySize[start]]);
            if (need * (end - start) <= groupBytes) {
                pieces.clear();
                std::size_t used = 0;
                for (std::size_t k = start; k < end; ++k) {
                    throwIfCancelled(stop);
                    readInto(used, bySize[k]);
                }
                // A sample alone among those read matches nothing, unless a known one.
                if (pieces.size() >= 2 || (pieces.size() == 1 && keyed)) compare();
                continue;
            }
            for (std::size_t k = start; k < end; ++k) {
                throwIfCancelled(stop);
                pieces.clear();
                std::size_t used = 0;
                readInto(used, bySize[k]);
                if (!pieces.empty()) keyAlone(pieces.front());
            }
        }
    };

    runLanes(handoff, readers, 0, stop, read, [](int) {});

    std::vector<SampleMatch> result = joined(matches);
    // Sized once for what was read and what was known.
    std::vector<Keyed> byKey = joined(hashed, knownKeys.size());
    std::vector<std::vector<Keyed>>().swap(hashed);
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
        learned->clear();
        learned->reserve(byKey.size());
        for (const Keyed& keyed : byKey) learned->emplace_back(keyed.index, keyed.key);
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
    struct Chunk {
        unsigned char* data;
        std::size_t length;
        int reader;
    };
    struct Job {
        std::size_t index = 0;  // into the entries
        std::deque<Chunk> chunks;
        std::optional<DigestStream> digest;  // touched only by the hashing lane that holds the job
        bool readDone = false;
        bool failed = false;
        bool held = false;  // waiting for a hashing lane or being hashed by one
    };

    // One file's chunks are hashed in order by one lane at a time, so the largest file bounds the
    // pass: it goes first.
    std::stable_sort(indices.begin(), indices.end(), [&entries](std::size_t a, std::size_t b) {
        return entries[a].stamp.bytes > entries[b].stamp.bytes;
    });
    std::vector<Job> jobs(indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k) jobs[k].index = indices[k];

    const int readers = contentReads();
    const int hashers = hashLanes();
    Handoff handoff(readers);
    Arena arena(static_cast<std::size_t>(readers) * chunksPerReader * fullChunkBytes);
    std::vector<std::vector<unsigned char*>> free(static_cast<std::size_t>(readers));
    for (std::size_t i = 0; i < static_cast<std::size_t>(readers) * chunksPerReader; ++i)
        free[i / chunksPerReader].push_back(arena.data() + i * fullChunkBytes);
    std::deque<Job*> waiting;
    std::atomic<std::size_t> next{0};
    std::vector<std::vector<FullDigest>> results(static_cast<std::size_t>(hashers));
    std::vector<std::vector<FullDigest>> hashedHere(static_cast<std::size_t>(readers));

    auto takeRoom = [&](int reader) -> unsigned char* {
        std::unique_lock lock(handoff.mutex);
        auto& mine = free[static_cast<std::size_t>(reader)];
        // A reader that ran out waits for several chunks to come back, not one: ahead of a slower
        // hashing lane it would otherwise be woken for every single chunk.
        if (mine.empty())
            handoff.room.wait(lock, [&] { return handoff.halted || mine.size() >= refillChunks; });
        if (handoff.halted) return nullptr;
        unsigned char* buffer = mine.back();
        mine.pop_back();
        return buffer;
    };
    auto giveBack = [&](int reader, unsigned char* buffer) {
        bool refilled;
        {
            std::lock_guard lock(handoff.mutex);
            auto& mine = free[static_cast<std::size_t>(reader)];
            mine.push_back(buffer);
            refilled = mine.size() == refillChunks;
        }
        if (refilled) handoff.room.notify_all();
    };
    // Under the lock: a job with news goes to the hashing lanes unless one holds it already.
    auto offer = [&](Job& job) {
        if (job.held) return false;
        job.held = true;
        waiting.push_back(&job);
        return true;
    };

    auto read = [&](int reader) {
        for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < jobs.size();) {
            throwIfCancelled(stop);
            Job& job = jobs[k];
            const Entry& entry = entries[job.index];
            if (entry.stamp.bytes > static_cast<std::int64_t>(aheadBytes)) {
                // Past the reader's room the hashing lane sets the pace anyway: the reader hashes
                // the file itself, while the bytes are still in its own cache, and spares the copy.
                try {
                    hashedHere[static_cast<std::size_t>(reader)].push_back(
                        FullDigest{job.index, contentDigest(entry, DigestMode::fullDigest, stop)});
                } catch (const ScanCancelled&) {
                    throw;
                } catch (const std::exception&) {
                    // unreadable or changed: the file leaves the verification
                }
                continue;
            }
            bool failed = false;
            bool told = false;  // the hashing lanes know the file is read
            try {
                StampedFile file(entry, DigestMode::fullDigest);
                for (bool more = true; more;) {
                    unsigned char* buffer = takeRoom(reader);
                    if (!buffer) return;
                    // A chunk is handed over full, and the file's last one together with the news
                    // that the file is read: a file that fits in one chunk is one hand-over.
                    std::size_t got = 0;
                    try {
                        while (got < fullChunkBytes) {
                            const std::size_t n =
                                readChunk(file.fd(), std::span(buffer + got, fullChunkBytes - got));
                            if (n == 0) {
                                more = false;
                                break;
                            }
                            got += n;
                        }
                    } catch (...) {
                        giveBack(reader, buffer);
                        throw;
                    }
                    if (got == 0) {
                        giveBack(reader, buffer);
                        break;
                    }
                    throwIfCancelled(stop);
                    bool offered;
                    {
                        std::lock_guard lock(handoff.mutex);
                        job.chunks.push_back(Chunk{buffer, got, reader});
                        if (!more) job.readDone = told = true;
                        offered = offer(job);
                    }
                    if (offered) handoff.work.notify_one();
                }
            } catch (const ScanCancelled&) {
                throw;
            } catch (const std::exception&) {
                failed = true;  // unreadable or changed: the file leaves the verification
            }
            if (told) continue;
            bool offered;
            {
                std::lock_guard lock(handoff.mutex);
                job.readDone = true;
                job.failed = failed;
                offered = offer(job);
            }
            if (offered) handoff.work.notify_one();
        }
    };

    auto hash = [&](int lane) {
        for (;;) {
            Job* job;
            {
                std::unique_lock lock(handoff.mutex);
                handoff.work.wait(
                    lock, [&] { return handoff.halted || !waiting.empty() || handoff.readersLeft == 0; });
                if (handoff.halted || waiting.empty()) return;
                job = waiting.front();
                waiting.pop_front();
            }
            if (!job->digest) job->digest.emplace();
            for (;;) {
                std::optional<Chunk> chunk;
                bool done = false;
                {
                    std::lock_guard lock(handoff.mutex);
                    if (!job->chunks.empty()) {
                        chunk = job->chunks.front();
                        job->chunks.pop_front();
                    } else if (job->readDone) {
                        done = true;
                    } else {
                        job->held = false;  // the reader offers it again with its next chunk
                        break;
                    }
                }
                if (done) {
                    if (job->failed) break;
                    const Entry& entry = entries[job->index];
                    try {
                        confirmStamp(entry);
                    } catch (const FileReadError&) {
                        break;
                    }
                    results[static_cast<std::size_t>(lane)].push_back(
                        FullDigest{job->index, job->digest->text()});
                    break;
                }
                job->digest->update(std::span<const unsigned char>(chunk->data, chunk->length));
                giveBack(chunk->reader, chunk->data);
            }
        }
    };

    runLanes(handoff, readers, hashers, stop, read, hash);
    std::vector<FullDigest> all = joined(results);
    std::vector<FullDigest> more = joined(hashedHere);
    std::move(more.begin(), more.end(), std::back_inserter(all));
    return all;
}

}  // namespace tarnwick
