// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/lanes.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace tarnwick {
namespace {

TEST(LaneCounts, FollowTheProcessorTable) {
    const struct {
        int processors;
        LaneCounts expected;
    } rows[] = {
        {1, {2, 1}},   {2, {2, 1}},   {3, {2, 1}},   {4, {3, 1}},   {6, {5, 1}},   {8, {7, 2}}, {10, {9, 3}},
        {12, {11, 3}}, {14, {13, 4}}, {16, {15, 4}}, {17, {16, 4}}, {64, {16, 4}}, {0, {2, 1}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(laneCountsFor(row.processors), row.expected) << row.processors << " processors";
}

TEST(LaneCounts, ComeFromTheProcessorsThisProcessMayUse) {
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    const LaneCounts expected = laneCountsFor(CPU_COUNT(&set));
    EXPECT_EQ(metadataWorkers(), expected.metadataWorkers);
    EXPECT_EQ(contentReads(), expected.contentReads);
}

}  // namespace
}  // namespace tarnwick
