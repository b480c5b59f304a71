// SPDX-License-Identifier: GPL-3.0-or-later
// The scanner's bounded concurrent map: a transform over many items, a fixed number of lanes at a
// time, results of the items that gave one, in no defined order.
#pragma once

#include "scanner/cancellation.h"

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarnwick {

namespace detail {

template <typename Transform, typename Item>
decltype(auto) invokeLaneTransform(Transform& transform, const Item& item, const std::stop_token& stop) {
    if constexpr (std::is_invocable_v<Transform&, const Item&, const std::stop_token&>)
        return std::invoke(transform, item, stop);
    else
        return std::invoke(transform, item);
}

template <typename Transform, typename Item>
using LaneResult = typename std::remove_cvref_t<decltype(invokeLaneTransform(
    std::declval<Transform&>(), std::declval<const Item&>(),
    std::declval<const std::stop_token&>()))>::value_type;

}  // namespace detail

// Runs `transform` over `items` in min(items, width) lanes, lane i taking the items at i, i + width,
// i + 2 * width, ... The transform gives a std::optional; the non-empty ones are kept. It is called
// as transform(item, stop) when it accepts the lanes' stop token (so a long transform can stop
// early), else as transform(item). Each lane calls its own copy of the transform, so anything the
// transform carries is never shared between lanes.
//
// Every lane checks for cancellation before each item and throws ScanCancelled. The first exception
// any lane throws stops all the others; the call waits for every lane to end and then rethrows it.
// Results are joined here, after all lanes have ended, so lanes share nothing mutable.
template <typename Item, typename Transform>
auto concurrentCompactMap(const std::vector<Item>& items, std::size_t width, const Transform& transform,
                          std::stop_token stop = {}) -> std::vector<detail::LaneResult<Transform, Item>> {
    using Result = detail::LaneResult<Transform, Item>;
    width = std::max<std::size_t>(width, 1);
    const std::size_t laneCount = std::min(items.size(), width);

    std::stop_source cancelLanes;
    std::stop_callback forwardStop(stop, [&cancelLanes] { cancelLanes.request_stop(); });
    std::vector<std::vector<Result>> laneResults(laneCount);
    std::atomic<bool> failed{false};
    std::exception_ptr firstFailure;

    {
        std::vector<std::jthread> lanes;
        lanes.reserve(laneCount);
        auto runLane = [&](std::size_t lane) {
            try {
                Transform own = transform;
                const std::stop_token laneStop = cancelLanes.get_token();
                std::vector<Result>& kept = laneResults[lane];
                kept.reserve((items.size() - lane + width - 1) / width);
                for (std::size_t position = lane; position < items.size(); position += width) {
                    throwIfCancelled(laneStop);
                    if (auto result = detail::invokeLaneTransform(own, items[position], laneStop))
                        kept.push_back(std::move(*result));
                }
            } catch (...) {
                if (!failed.exchange(true)) firstFailure = std::current_exception();
                cancelLanes.request_stop();
            }
        };
        try {
            for (std::size_t lane = 0; lane < laneCount; ++lane) lanes.emplace_back(runLane, lane);
        } catch (...) {
            // Could not start a lane: stop the ones already running; the jthreads join on the way out.
            cancelLanes.request_stop();
            throw;
        }
    }  // every lane has ended here

    if (firstFailure) std::rethrow_exception(firstFailure);
    std::size_t total = 0;
    for (const auto& kept : laneResults) total += kept.size();
    std::vector<Result> results;
    results.reserve(total);
    // Each lane's list goes as soon as it is moved: the whole result is not held twice (at a million
    // entries, hundreds of megabytes). The room reserved above is only made resident as it is filled.
    for (auto& kept : laneResults) {
        std::move(kept.begin(), kept.end(), std::back_inserter(results));
        std::vector<Result>().swap(kept);
    }
    return results;
}

}  // namespace tarnwick
