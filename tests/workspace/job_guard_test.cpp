// SPDX-License-Identifier: GPL-3.0-or-later
// A job's guard: what a job sees when its call comes back after its owner went, after it stopped being
// the current job, or with a failure.
#include "records/tarnwick_error.h"
#include "workspace/job_threads.h"

#include <QCoroTask>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace tarnwick {
namespace {

enum class Then { stays, goesStale, ownerGoes };

struct Seen {
    bool ended = false;
    std::optional<int> value;       // from success()
    std::optional<QString> failure;  // handed to the failure handler
};

QCoro::Task<> successJob(QObject* owner, const bool* current, JobThreads* threads, QSemaphore* release,
                         bool fails, Seen* seen) {
    JobGuard job(owner, [current] { return *current; });
    if (!co_await job.nextTurn()) co_return;
    const auto onFailure = [seen](const JobFailure& failure) { seen->failure = failure.text; };
    auto call = threads->library([release, fails] {
        release->acquire();
        if (fails) throw TarnwickError("The disk is full.");
        return 7;
    });
    const auto outcome = co_await job.success(call, onFailure);
    seen->ended = true;
    if (outcome) seen->value = *outcome->value;
}

TEST(JobGuardTest, ACallThatComesBackLateOrFailedGivesNothing) {
    struct Case {
        std::string name;
        Then then;
        bool fails;
        std::optional<int> value;
        std::optional<QString> failure;
    };
    const Case cases[] = {
        {"current, succeeded", Then::stays, false, 7, std::nullopt},
        {"current, failed", Then::stays, true, std::nullopt, QStringLiteral("The disk is full.")},
        {"stale, failed", Then::goesStale, true, std::nullopt, std::nullopt},
        {"stale, succeeded", Then::goesStale, false, std::nullopt, std::nullopt},
        {"owner gone", Then::ownerGoes, true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<QObject>();
        bool current = true;
        JobThreads threads;
        QSemaphore release;
        Seen seen;
        successJob(owner.get(), &current, &threads, &release, c.fails, &seen);
        QCoreApplication::processEvents();  // the job's first turn: it starts its call
        if (c.then == Then::goesStale) current = false;
        if (c.then == Then::ownerGoes) owner.reset();
        release.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.ended; }, 5000));
        EXPECT_EQ(seen.value, c.value);
        EXPECT_EQ(seen.failure, c.failure);
    }
}

QCoro::Task<> outcomeJob(QObject* owner, JobThreads* threads, bool* started, std::optional<bool>* ok) {
    JobGuard job(owner);
    if (!co_await job.nextTurn()) co_return;
    *started = true;
    auto call = threads->library([] { throw TarnwickError("Gone."); });
    const auto outcome = co_await job.outcome(call);
    if (outcome) *ok = outcome->ok();
}

TEST(JobGuardTest, AJobWhoseOwnerWentBeforeItsFirstTurnNeverStarts) {
    JobThreads threads;
    bool started = false;
    std::optional<bool> ok;
    auto owner = std::make_unique<QObject>();
    outcomeJob(owner.get(), &threads, &started, &ok);
    owner.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(started);

    // Without a test of its own, a job is current while its owner lives, and sees failures as outcomes.
    owner = std::make_unique<QObject>();
    outcomeJob(owner.get(), &threads, &started, &ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok.has_value(); }, 5000));
    EXPECT_TRUE(started);
    EXPECT_FALSE(*ok);
}

}  // namespace
}  // namespace tarnwick
