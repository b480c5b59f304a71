// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/scan_folder.h"

#include "scanner/cancellation.h"
#include "scanner/concurrent_compact_map.h"
#include "scanner/download_sources.h"
#include "scanner/eligibility.h"
#include "scanner/lanes.h"
#include "scanner/read_entry.h"
#include "scanner/read_origins.h"

#include <QCoreApplication>
#include <QLocale>

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace tarnwick {

namespace {

std::string_view lastComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + length > n) return false;
        if (s[i + 1] < low || s[i + 1] > high) return false;
        for (std::size_t k = 2; k < length; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
        i += length;
    }
    return true;
}

}  // namespace

// What names are compared by: the UTF-8 bytes of the composed form, whose byte order is code point
// order; for a name that is not UTF-8, its raw bytes. ASCII names are already composed.
std::string nameKey(std::string_view name) {
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii || !isValidUtf8(name)) return std::string(name);
    const QByteArray composed = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                                    .normalized(QString::NormalizationForm_C)
                                    .toUtf8();
    return std::string(composed.constData(), static_cast<std::size_t>(composed.size()));
}

namespace {

// Equal arrival instants are ordered by name. Names that need Unicode composition are composed once
// per entry of a tie, not once per comparison.
struct NameKey {
    std::string composed;
    std::string_view raw;  // breaks ties between two spellings of one composed name
    bool operator<(const NameKey& other) const {
        return composed != other.composed ? composed < other.composed : raw < other.raw;
    }
};

NameKey nameKeyOf(const Entry& entry) {
    const std::string_view raw = lastComponent(entry.url.path);
    return NameKey{nameKey(raw), raw};
}

void sortForShowing(std::vector<Entry>& entries) {
    // Sorted as small keys, then the entries moved once into place.
    std::vector<std::pair<double, std::size_t>> order;
    order.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) order.emplace_back(entries[i].arrived.sinceReference, i);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::pair<NameKey, std::size_t>> tie;
    for (auto run = order.begin(); run != order.end();) {
        auto end = std::find_if(run, order.end(), [&](const auto& key) { return key.first != run->first; });
        if (end - run > 1) {
            tie.clear();
            for (auto it = run; it != end; ++it) tie.emplace_back(nameKeyOf(entries[it->second]), it->second);
            std::sort(tie.begin(), tie.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t k = 0; k < tie.size(); ++k) run[k].second = tie[k].second;
        }
        run = end;
    }
    // Moved into place by following the permutation's cycles: a second array of 100,000 entries
    // would cost a page fault for every 4 KiB of it.
    std::vector<bool> placed(entries.size(), false);
    for (std::size_t start = 0; start < entries.size(); ++start) {
        if (placed[start]) continue;
        Entry held = std::move(entries[start]);
        std::size_t at = start;
        for (;;) {
            placed[at] = true;
            const std::size_t from = order[at].second;
            if (from == start) break;
            entries[at] = std::move(entries[from]);
            at = from;
        }
        entries[at] = std::move(held);
    }
}

// The previous entries by path, the first of equal paths winning: an open-addressing table in
// memory mapped ready for use (zeroed, so every slot starts empty), because a rescan of a large folder
// builds it before anything else can start, and a node per entry would cost an allocation and, for
// many of them, a page fault.
class PreviousIndex {
public:
    explicit PreviousIndex(const std::vector<Entry>& previous) {
        if (previous.empty()) return;
        std::size_t capacity = 16;
        while (capacity < 2 * previous.size()) capacity *= 2;
        bytes_ = capacity * sizeof(Slot);
        void* memory = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        slots_ = static_cast<Slot*>(memory);
        mask_ = capacity - 1;
        for (const Entry& entry : previous) {
            const std::size_t hash = std::hash<std::string_view>{}(entry.url.path);
            Slot* slot = probe(entry.url.path, hash);
            if (!slot->entry) *slot = Slot{hash, &entry};
        }
    }
    ~PreviousIndex() {
        if (slots_) ::munmap(slots_, bytes_);
    }
    PreviousIndex(const PreviousIndex&) = delete;
    PreviousIndex& operator=(const PreviousIndex&) = delete;

    const Entry* find(std::string_view path) const {
        if (!slots_) return nullptr;
        return probe(path, std::hash<std::string_view>{}(path))->entry;
    }
    bool empty() const { return !slots_; }

private:
    struct Slot {
        std::size_t hash;
        const Entry* entry;  // null: empty
    };
    // The slot holding the path, or the empty slot where it would go.
    Slot* probe(std::string_view path, std::size_t hash) const {
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            Slot* slot = slots_ + at;
            if (!slot->entry || (slot->hash == hash && slot->entry->url.path == path)) return slot;
        }
    }

    Slot* slots_ = nullptr;
    std::size_t mask_ = 0;
    std::size_t bytes_ = 0;
};

// The previous entries by path, made once they are at hand: before the items are read when the
// caller has them ready, or as soon as a list still loading arrives. PreviousEntries::get is called
// once, by whichever thread makes the index first.
class PreviousAtHand {
public:
    explicit PreviousAtHand(const PreviousEntries& previous) : previous_(previous) {}

    // The index if made already.
    const PreviousIndex* made() const { return made_.load(std::memory_order_acquire); }
    // Without waiting: nothing while the entries are still loading.
    const PreviousIndex* tryIndex() {
        if (const PreviousIndex* index = made()) return index;
        if (!previous_.atHand()) return nullptr;
        return &index();
    }
    // Waits for the entries if need be; throws what PreviousEntries::get throws.
    const PreviousIndex& index() {
        std::call_once(once_, [this] {
            index_.emplace(previous_.get());
            made_.store(&*index_, std::memory_order_release);
        });
        return *index_;
    }

private:
    const PreviousEntries& previous_;
    std::once_flag once_;
    std::optional<PreviousIndex> index_;
    std::atomic<const PreviousIndex*> made_{nullptr};
};

// Runs item(index, count) for every index below `items` in up to `width` lanes; `count` is the
// lane's own counter, starting at 0. A lane takes runs of neighbouring indices, so that two lanes
// seldom write to one cache line of an array of results. Every lane checks for cancellation before
// each item; the first exception any lane throws stops the others, and is rethrown once all ended.
template <typename Item>
void inLanes(std::size_t items, std::size_t width, const Item& item, std::stop_token stop) {
    width = std::max<std::size_t>(width, 1);
    const std::size_t laneCount = std::min(items, width);
    const std::size_t run = std::clamp<std::size_t>(items / (width * 16), 1, 64);
    std::stop_source cancelLanes;
    std::stop_callback forwardStop(stop, [&cancelLanes] { cancelLanes.request_stop(); });
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstFailure;
    {
        std::vector<std::jthread> lanes;
        lanes.reserve(laneCount);
        auto lane = [&] {
            try {
                const std::stop_token laneStop = cancelLanes.get_token();
                std::size_t count = 0;
                for (std::size_t first; (first = next.fetch_add(run, std::memory_order_relaxed)) < items;) {
                    const std::size_t end = std::min(first + run, items);
                    for (std::size_t at = first; at < end; ++at) {
                        throwIfCancelled(laneStop);
                        item(at, count);
                    }
                }
            } catch (...) {
                if (!failed.exchange(true)) firstFailure = std::current_exception();
                cancelLanes.request_stop();
            }
        };
        try {
            for (std::size_t k = 0; k < laneCount; ++k) lanes.emplace_back(lane);
        } catch (...) {
            cancelLanes.request_stop();  // the lanes already started end; the jthreads join on the way out
            throw;
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
}

// The listing succeeded at the start; a folder removed while its items were read would otherwise
// end as an empty scan that looks like success.
void requireFolderStillThere(const FileUrl& folder) {
    struct stat st;
    if (::stat(folder.path.c_str(), &st) != 0) throw std::system_error(errno, std::system_category());
    if (!S_ISDIR(st.st_mode)) throw std::system_error(ENOTDIR, std::system_category());
}

}  // namespace

QString readingText(std::size_t items) {
    const int count = static_cast<int>(items);
    return QCoreApplication::translate("Workspace", "Reading %Ln items", nullptr, count);
}

void mergeInto(Entry& fresh, const Entry* previous, bool takeOrigins) {
    if (!previous || !fresh.stamp.identityMatches(previous->stamp)) return;
    if (takeOrigins && fresh.origins.empty()) fresh.origins = previous->origins;
    if (fresh.stamp == previous->stamp) fresh.digest = previous->digest;
}

bool showsBefore(const Entry& a, const Entry& b) {
    if (a.arrived != b.arrived) return a.arrived.sinceReference > b.arrived.sinceReference;
    return nameKeyOf(a) < nameKeyOf(b);
}

const std::vector<Entry>& PreviousEntries::get() const {
    static const std::vector<Entry> none;
    if (later_) return later_();
    return at_ ? *at_ : none;
}

bool PreviousEntries::atHand() const {
    return !later_ || (ready_ && ready_());
}

ScanResult scanFolder(const FileUrl& folder, const PreviousEntries& previous, const ScanProgress& progress,
                      std::stop_token stop, const ScanOptions& options) {
    return scanFolder(folder, listFolder(folder), previous, progress, stop, options);
}

ScanResult scanFolder(const FileUrl& folder, std::vector<FileUrl> listed, const PreviousEntries& previous,
                      const ScanProgress& progress, std::stop_token stop, const ScanOptions& options) {

    // The listed URLs move into the entries as the items are read, once the histories' thread has
    // its own copy of the names (until then the lanes copy them).
    std::atomic<bool> listingFree{!options.readHistories || listed.empty()};

    // The histories are read on a thread of their own while the lanes read the items; only records
    // of listed files are kept.
    std::future<DownloadSources> fromHistories;
    if (options.readHistories && !listed.empty()) {
        fromHistories = std::async(std::launch::async, [&folder, &listed, &listingFree, &options, stop] {
            std::vector<HistoryFile> histories;
            std::string text;
            std::vector<std::string_view> names;
            try {
                histories = options.histories ? *options.histories : findDownloadHistories();
                if (!histories.empty()) {
                    std::size_t bytes = 0;
                    for (const FileUrl& url : listed) bytes += lastComponent(url.path).size();
                    text.reserve(bytes);  // the views below stay valid as the text grows
                    names.reserve(listed.size());
                    for (const FileUrl& url : listed) {
                        const std::string_view name = lastComponent(url.path);
                        names.emplace_back(text.data() + text.size(), name.size());
                        text.append(name);
                    }
                }
            } catch (...) {
                listingFree.store(true, std::memory_order_release);
                throw;
            }
            listingFree.store(true, std::memory_order_release);
            if (histories.empty()) return DownloadSources();
            return readDownloadSources(histories, folder, FileNames(names), stop);
        });
    }

    if (progress) progress(readingText(listed.size()));

    // What the last scan learned is taken over as the items are read when the previous entries are
    // at hand by then, else once every item is read. An item whose whole stamp equals its previous
    // entry's still has the attributes that entry was read from (any change to them moves the change
    // time), so they are not read again: the previous entry holds what they gave, or, when they gave
    // nothing, what the merge would take over from it anyway.
    PreviousAtHand atHand(previous);
    const bool mergedAsRead = atHand.tryIndex() != nullptr;
    const bool takeOrigins = options.readHistories;
    // Each item's entry is made in its own place of one array, so that the lanes' results need no
    // joining; the places of items that give no entry are filled from the end afterwards.
    std::vector<Entry> entries(listed.size());
    std::vector<char> isEntry(listed.size(), 0);
    inLanes(
        listed.size(), static_cast<std::size_t>(metadataWorkers()),
        [&](std::size_t at, std::size_t& sinceAsked) {
            FileUrl& url = listed[at];
            std::optional<Entry> entry =
                readEntryStatus(listingFree.load(std::memory_order_acquire) ? std::move(url) : url);
            if (!entry) return;
            // Whether a list still loading has arrived is asked now and then, not for every item.
            const PreviousIndex* index = atHand.made();
            if (!index && sinceAsked++ % 64 == 0) index = atHand.tryIndex();
            const Entry* before = index ? index->find(entry->url.path) : nullptr;
            if (!(takeOrigins && before && before->stamp == entry->stamp))
                entry->origins = readOrigins(entry->url);
            if (index) mergeInto(*entry, before, takeOrigins);
            entries[at] = std::move(*entry);
            isEntry[at] = 1;
        },
        stop);
    std::size_t kept = entries.size();
    for (std::size_t at = 0; at < kept; ++at) {
        if (isEntry[at]) continue;
        do --kept;
        while (kept > at && !isEntry[kept]);
        if (kept > at) entries[at] = std::move(entries[kept]);
    }
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    std::vector<char>().swap(isEntry);

    // A merge already made as an item was read is made again to the same effect.
    if (!mergedAsRead) {
        if (const PreviousIndex& previousByPath = atHand.index(); !previousByPath.empty()) {
            std::vector<Entry*> all;
            all.reserve(entries.size());
            for (Entry& entry : entries) all.push_back(&entry);
            concurrentCompactMap(
                all, static_cast<std::size_t>(metadataWorkers()),
                [&previousByPath, &options](Entry* entry) -> std::optional<bool> {
                    mergeInto(*entry, previousByPath.find(entry->url.path), options.readHistories);
                    return std::nullopt;
                },
                stop);
        }
    }

    if (fromHistories.valid()) {
        const DownloadSources sources = fromHistories.get();
        // Cleaning the chosen addresses is the costly part: the lanes share it.
        if (!sources.empty()) {
            std::vector<Entry*> unsourced;
            for (Entry& entry : entries)
                if (entry.origins.empty()) unsourced.push_back(&entry);
            concurrentCompactMap(
                unsourced, static_cast<std::size_t>(metadataWorkers()),
                [&sources](Entry* entry) -> std::optional<bool> {
                    entry->origins = sources.sourcesFor(entry->url.path, entry->arrived);
                    return std::nullopt;
                },
                stop);
        }
    }

    // The listing is done with once the items are read and the histories matched to it: at a million
    // files it is some 80 MB, which verification and the caller's next steps can use.
    const std::size_t listedCount = listed.size();
    std::vector<FileUrl>().swap(listed);

    if (options.read && !entries.empty()) {
        constexpr std::int64_t largeAverage = std::int64_t{1} << 20;
        std::int64_t total = 0;
        for (const Entry& entry : entries) total += std::max<std::int64_t>(entry.stamp.bytes, 0);
        if (total / static_cast<std::int64_t>(entries.size()) > largeAverage) {
            throwIfCancelled(stop);
            std::vector<Entry> early = entries;
            for (Entry& entry : early) entry.digest.reset();
            sortForShowing(early);
            options.read(std::move(early));
        }
    }

    const SampleKeys* knownSamples = nullptr;
    if (options.previousSampleKeys) knownSamples = &options.previousSampleKeys();
    SampleKeys learned;
    entries = verifyDuplicates(std::move(entries), progress, stop, knownSamples, &learned);

    throwIfCancelled(stop);
    requireFolderStillThere(folder);
    sortForShowing(entries);

    ScanResult result;
    result.skipped = listedCount - entries.size();
    result.entries = std::move(entries);
    result.sampleKeys = std::move(learned);
    return result;
}

}  // namespace tarnwick
