// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/entry_list_writer.h"

#include "records/mapped_block.h"
#include "records/record_json.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace tarnwick {

namespace {

// Threads beside the caller's. The caller stores while they encode, and a few keep ahead of SQLite.
unsigned helperCount() {
    return std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1;
}

// Each entry's text length, counted on several threads: a million entries take a quarter of a
// second on one.
std::vector<std::size_t> encodedLengths(std::span<const Entry> entries) {
    std::vector<std::size_t> lengths(entries.size());
    constexpr std::size_t block = 16384;
    std::atomic<std::size_t> next{0};
    const auto count = [&] {
        for (std::size_t begin = next.fetch_add(block); begin < entries.size(); begin = next.fetch_add(block))
            for (std::size_t i = begin; i < std::min(begin + block, entries.size()); ++i)
                lengths[i] = encodedEntryLength(entries[i]);
    };
    {
        // (Counting throws nothing; the helpers are joined as they go out of scope.)
        std::vector<std::jthread> helpers;
        for (unsigned i = 0; entries.size() > block && i < helperCount(); ++i) helpers.emplace_back(count);
        count();
    }
    return lengths;
}

struct Row {
    std::size_t begin, end, bytes;
};

// Whole entries per row. An entry too long for a row on its own is given one.
std::vector<Row> cutRows(std::span<const std::size_t> lengths, const EntryRows& sizes) {
    std::size_t total = 2;
    for (std::size_t i = 0; i < lengths.size(); ++i) total += lengths[i] + (i > 0 ? 1 : 0);
    if (total <= sizes.wholeUpTo) return {{0, lengths.size(), total}};
    std::vector<Row> rows;
    Row row{0, 0, 1};
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        if (row.bytes > 1 && row.bytes + lengths[i] + 2 > sizes.partBytes) {
            row.end = i;
            row.bytes += 1;
            rows.push_back(row);
            row = Row{i, i, 1};
        }
        if (row.bytes > 1) row.bytes += 1;
        row.bytes += lengths[i];
    }
    row.end = lengths.size();
    row.bytes += 1;
    rows.push_back(row);
    return rows;
}

// A run of a row's entries encoded as one piece of work: `at` is where its first entry's text begins
// in the row's text, `bytes` how long its text is, commas between its entries included.
struct Stretch {
    std::size_t row, begin, end, at, bytes;
};

std::vector<Stretch> cutStretches(std::span<const Row> rows, std::span<const std::size_t> lengths,
                                  std::size_t stretchBytes) {
    std::vector<Stretch> stretches;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::size_t at = 1;
        for (std::size_t i = rows[r].begin; i < rows[r].end;) {
            Stretch stretch{r, i, i, at, 0};
            for (; i < rows[r].end && (stretch.bytes == 0 || stretch.bytes + lengths[i] < stretchBytes); ++i)
                stretch.bytes += lengths[i] + (i > stretch.begin ? 1 : 0);
            stretch.end = i;
            stretches.push_back(stretch);
            at += stretch.bytes + 1;
        }
    }
    return stretches;
}

}  // namespace

void writeEntryRows(std::span<const Entry> entries, const EntryRows& sizes,
                    const std::function<void(std::string_view row)>& store) {
    const std::vector<std::size_t> lengths = encodedLengths(entries);
    const std::vector<Row> rows = cutRows(lengths, sizes);
    const std::vector<Stretch> stretches =
        cutStretches(rows, lengths, sizes.stretchBytes > 0 ? sizes.stretchBytes : std::size_t{2} << 20);

    // Rows are encoded at most this many ahead of the one being stored, each into the next of a few
    // buffers made once: the text held at once is a few rows, and its pages are made only once.
    constexpr std::size_t ahead = 2;
    std::size_t longest = 0;
    for (const Row& row : rows) longest = std::max(longest, row.bytes);
    std::vector<MappedBlock> buffers;
    for (std::size_t i = 0; i < std::min(rows.size(), ahead + 1); ++i) buffers.emplace_back(longest, MappedBlock::Pages::madeNow);
    const auto textOf = [&](std::size_t row) { return buffers[row % buffers.size()].data(); };

    std::vector<std::size_t> pending(rows.size(), 0);  // stretches not yet written, per row
    for (const Stretch& stretch : stretches) ++pending[stretch.row];
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t stored = 0, next = 0;
    bool stopped = false;
    std::exception_ptr failure;

    const auto encode = [&](const Stretch& stretch) {
        char* text = textOf(stretch.row);
        if (!encodeEntryRun(entries.subspan(stretch.begin, stretch.end - stretch.begin), text + stretch.at,
                            stretch.bytes))
            throw std::logic_error("An entry list came out at another length than counted.");
        if (stretch.at > 1) text[stretch.at - 1] = ',';
    };
    const auto encodeAll = [&] {
        std::unique_lock lock(mutex);
        try {
            for (;;) {
                changed.wait(lock, [&] {
                    return stopped || failure || next == stretches.size() || stretches[next].row <= stored + ahead;
                });
                if (stopped || failure || next == stretches.size()) return;
                const Stretch& stretch = stretches[next++];
                lock.unlock();
                encode(stretch);
                lock.lock();
                if (--pending[stretch.row] == 0) changed.notify_all();
            }
        } catch (...) {
            if (!lock.owns_lock()) lock.lock();
            if (!failure) failure = std::current_exception();
            changed.notify_all();
        }
    };
    const auto storeAll = [&] {
        for (std::size_t row = 0; row < rows.size(); ++row) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return failure || pending[row] == 0; });
            if (failure) std::rethrow_exception(failure);
            lock.unlock();
            char* text = textOf(row);
            text[0] = '[';
            text[rows[row].bytes - 1] = ']';
            store(std::string_view(text, rows[row].bytes));
            lock.lock();
            stored = row + 1;
            changed.notify_all();
        }
    };

    if (stretches.size() <= 1) {
        for (const Stretch& stretch : stretches) encode(stretch);
        std::fill(pending.begin(), pending.end(), 0);
        storeAll();
        return;
    }
    std::vector<std::jthread> helpers;
    // Stops the helpers before anything they write into goes, whether or not storing failed.
    const auto stop = [&] {
        {
            const std::lock_guard lock(mutex);
            stopped = true;
        }
        changed.notify_all();
        helpers.clear();
    };
    const unsigned count = static_cast<unsigned>(std::min<std::size_t>(helperCount(), stretches.size()));
    try {
        for (unsigned i = 0; i < count; ++i) helpers.emplace_back(encodeAll);
        storeAll();
    } catch (...) {
        stop();
        throw;
    }
    stop();
}

}  // namespace tarnwick
