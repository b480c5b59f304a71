// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/concurrent_compact_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>

namespace tarnwick {
namespace {

std::vector<int> numbers(int count) {
    std::vector<int> items(static_cast<std::size_t>(count));
    std::iota(items.begin(), items.end(), 0);
    return items;
}

// Which thread ran each item.
struct LaneLog {
    std::mutex mutex;
    std::map<int, std::thread::id> threadOf;
    void record(int item) {
        std::lock_guard lock(mutex);
        threadOf[item] = std::this_thread::get_id();
    }
    std::set<std::thread::id> threads() {
        std::set<std::thread::id> ids;
        for (const auto& [item, id] : threadOf) ids.insert(id);
        return ids;
    }
};

TEST(ConcurrentCompactMap, StartsOneLanePerItemUpToTheWidthAndStridesByTheWidth) {
    {
        LaneLog log;
        auto results = concurrentCompactMap(numbers(3), 7, [&log](int item) -> std::optional<int> {
            log.record(item);
            return item;
        });
        EXPECT_EQ(results.size(), 3u);
        EXPECT_EQ(log.threads().size(), 3u);  // three lanes, one item each
    }
    {
        LaneLog log;
        // Lanes must overlap for the thread ids to be distinct, so each item waits a moment.
        auto results = concurrentCompactMap(numbers(10), 3, [&log](int item) -> std::optional<int> {
            log.record(item);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return item;
        });
        EXPECT_EQ(results.size(), 10u);
        EXPECT_EQ(log.threads().size(), 3u);
        for (int item = 0; item < 10; ++item)
            EXPECT_EQ(log.threadOf[item], log.threadOf[item % 3]) << "item " << item;
        EXPECT_NE(log.threadOf[0], log.threadOf[1]);
        EXPECT_NE(log.threadOf[1], log.threadOf[2]);
    }
}

TEST(ConcurrentCompactMap, KeepsOnlyTheResultsThatExist) {
    auto results = concurrentCompactMap(numbers(100), 4, [](int item) -> std::optional<int> {
        if (item % 2) return std::nullopt;
        return item * 10;
    });
    std::sort(results.begin(), results.end());
    std::vector<int> expected;
    for (int item = 0; item < 100; item += 2) expected.push_back(item * 10);
    EXPECT_EQ(results, expected);

    EXPECT_TRUE(
        concurrentCompactMap(std::vector<int>{}, 4, [](int) -> std::optional<int> { return 1; }).empty());
    EXPECT_EQ(concurrentCompactMap(numbers(5), 0, [](int i) -> std::optional<int> { return i; }).size(), 5u);
}

TEST(ConcurrentCompactMap, FirstFailureStopsTheOtherLanesWaitsForThemAndIsRethrown) {
    std::atomic<int> started{0};
    std::atomic<int> running{0};
    try {
        concurrentCompactMap(numbers(1000), 4, [&](int item) -> std::optional<int> {
            ++running;
            ++started;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --running;
            if (item == 5) throw std::runtime_error("item 5 failed");
            return item;
        });
        FAIL() << "no exception";
    } catch (const ScanCancelled&) {
        FAIL() << "the failure was replaced by the cancellation it caused";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "item 5 failed");
    }
    EXPECT_EQ(running.load(), 0);  // no lane is still working when the failure arrives
    EXPECT_LT(started.load(), 100);
}

TEST(ConcurrentCompactMap, CancellationEndsEveryLaneBeforeItsNextItem) {
    std::stop_source stop;
    stop.request_stop();
    std::atomic<int> calls{0};
    EXPECT_THROW(concurrentCompactMap(
                     numbers(10), 3,
                     [&](int i) -> std::optional<int> {
                         ++calls;
                         return i;
                     },
                     stop.get_token()),
                 ScanCancelled);
    EXPECT_EQ(calls.load(), 0);

    std::stop_source midway;
    std::atomic<int> done{0};
    EXPECT_THROW(concurrentCompactMap(
                     numbers(10000), 4,
                     [&](int i) -> std::optional<int> {
                         if (++done == 50) midway.request_stop();
                         return i;
                     },
                     midway.get_token()),
                 ScanCancelled);
    EXPECT_LT(done.load(), 10000);
}

TEST(ConcurrentCompactMap, LongTransformsSeeTheLaneStopWhenASiblingFails) {
    // A transform that takes the stop token can end a long item early when another lane fails.
    std::atomic<bool> sawStop{false};
    std::atomic<bool> longOneRunning{false};
    EXPECT_THROW(concurrentCompactMap(numbers(2), 2,
                                      [&](int item, const std::stop_token& stop) -> std::optional<int> {
                                          if (item == 1) {
                                              // Fail only once the long item is under way, or its lane
                                              // would rightly never start it.
                                              while (!longOneRunning) std::this_thread::yield();
                                              throw std::logic_error("lane 1");
                                          }
                                          longOneRunning = true;
                                          while (!stop.stop_requested()) std::this_thread::yield();
                                          sawStop = true;
                                          return item;
                                      }),
                 std::logic_error);
    EXPECT_TRUE(sawStop.load());
}

}  // namespace
}  // namespace tarnwick
