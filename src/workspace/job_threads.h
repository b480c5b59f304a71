// SPDX-License-Identifier: GPL-3.0-or-later
// Where the workspace's slow work runs: the library's serial thread (one call at a time, to
// completion) and the background threads of scans. Every call comes back as a future of an Outcome,
// so that a failure of any type, thrown on any thread, reaches the GUI thread as the text the user
// should see.
#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tarnwick {

// A failure as the workspace reports it. A cancelled scan is no failure worth showing.
struct JobFailure {
    QString text;
    bool cancelled = false;
};

// The user-visible description of whatever was thrown: a TarnwickError's message, the platform's
// description of a system error, the text of any other exception.
JobFailure failureOf(std::exception_ptr error);

// Either the call's value or its failure. Held by shared_ptr so that large results (100,000 entries)
// are handed over without a copy.
template <class T>
struct Outcome {
    std::optional<T> value;
    JobFailure failure;
    bool ok() const { return value.has_value(); }
};
template <>
struct Outcome<void> {
    bool succeeded = false;
    JobFailure failure;
    bool ok() const { return succeeded; }
};

// Suspends a job until the GUI thread's event loop comes round again: a job started by an operation
// runs after the operation has returned, as a job posted to the main queue would, never inside it.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> job) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [job] { job.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

// The one thread that takes apart values the GUI thread no longer needs, in the order they were
// given up, so that giving the memory back can follow them (releaseFreedMemoryLater).
QThreadPool& discardThread();

// Lets a large value (100,000 entries) die on a worker thread instead of holding up the GUI thread.
template <class T>
void discardLater(T value) {
    auto holder = std::make_shared<T>(std::move(value));
    discardThread().start([holder]() mutable { holder.reset(); });
}

// Once everything discarded so far is gone, returns the heap's free pages to the system. A scan
// builds and drops hundreds of thousands of small blocks on many threads; without this the process
// keeps that memory at rest long after it has been freed.
void releaseFreedMemoryLater();

// What a call on JobThreads gives: a future of its Outcome.
template <class T>
using JobCall = QFuture<std::shared_ptr<Outcome<T>>>;

// Keep the JobCall these give in a named variable and hand that to a JobGuard (see there).
class JobThreads {
public:
    JobThreads();
    // Waits for everything already started.
    ~JobThreads();
    JobThreads(const JobThreads&) = delete;
    JobThreads& operator=(const JobThreads&) = delete;

    // Runs `work` on the library's thread after every earlier library call has finished.
    template <class F>
    auto library(F work) {
        return run(&serial_, std::move(work));
    }
    // Runs `work` on a background thread of its own (scans; a cancelled scan may still be finishing
    // while the next folder's scan starts).
    template <class F>
    auto background(F work) {
        return run(&background_, std::move(work));
    }

    void waitForDone();
    // Waits for the library's thread, then at most `grace` for the background threads; false when
    // one of those is still busy.
    bool settle(std::chrono::milliseconds grace);

private:
    template <class F>
    static auto run(QThreadPool* pool, F work) {
        using T = std::invoke_result_t<F>;
        return QtConcurrent::run(pool, [work = std::move(work)]() mutable {
            auto outcome = std::make_shared<Outcome<T>>();
            try {
                if constexpr (std::is_void_v<T>) {
                    work();
                    outcome->succeeded = true;
                } else {
                    outcome->value.emplace(work());
                }
            } catch (...) {
                outcome->failure = failureOf(std::current_exception());
            }
            return outcome;
        });
    }

    QThreadPool serial_;
    QThreadPool background_;
};

// The steps every job of an owner takes between its slow calls. A job resumes on the GUI thread and may
// change its owner only while the owner lives and, when `current` is given, while that says the job is
// still the owner's current one (the scan cycle, say): otherwise it ends without effect.
//
//     JobGuard job(this);
//     if (!co_await job.nextTurn()) co_return;
//     auto call = jobs_->library([...] { ... });
//     const auto outcome = co_await job.outcome(call);
//     if (!outcome) co_return;
//
// GCC 12 destroys the temporaries of a full-expression that contains co_await twice (a lambda passed
// in place, say): so these take the call and the failure handler only as named variables, and what
// they give to co_await holds nothing but pointers.
class JobGuard {
public:
    // `live`, when given, counts the jobs whose frames still exist: what a caller waits on to know that
    // every job, a replaced one included, has ended.
    explicit JobGuard(QObject* owner, std::function<bool()> current = {},
                      std::shared_ptr<std::atomic<int>> live = {})
        : owner_(owner), current_(std::move(current)), live_(std::move(live)) {
        if (live_) ++*live_;
    }
    ~JobGuard() {
        if (live_) --*live_;
    }
    JobGuard(const JobGuard&) = delete;
    JobGuard& operator=(const JobGuard&) = delete;

    // Whether the job may still change its owner.
    bool current() const { return owner_ && (!current_ || current_()); }

    // A function for any thread to call: each call runs `fn` with the call's arguments on the GUI
    // thread, later, and only while the owner lives and the job is still current. It outlives the job.
    template <class F>
    auto post(F fn) const {
        return [owner = owner_, current = current_, fn = std::move(fn)](auto... args) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [owner, current, fn, args = std::make_tuple(std::move(args)...)]() mutable {
                    if (!owner || (current && !current())) return;
                    std::apply(fn, std::move(args));
                },
                Qt::QueuedConnection);
        };
    }

    // `co_await` gives false when the owner has gone by the time the event loop comes round again.
    auto nextTurn() const {
        struct Turn : NextTurn {
            const JobGuard* guard;
            bool await_resume() const noexcept { return !guard->owner_.isNull(); }
        };
        return Turn{{}, this};
    }

    // `co_await` gives the call's outcome, or nothing when the job is no longer current by then.
    template <class T>
    auto outcome(JobCall<T>& call) const {
        return Settled<T, const std::nullptr_t>{this, &call, nullptr};
    }

    // `co_await` gives the outcome of a call that succeeded, or nothing: when the job is no longer
    // current, or after handing the failure to `onFailure`.
    template <class T, class F>
    auto success(JobCall<T>& call, F& onFailure) const {
        return Settled<T, F>{this, &call, &onFailure};
    }

private:
    template <class T, class F>
    struct Settled {
        const JobGuard* guard;
        JobCall<T>* call;
        F* onFailure;

        bool await_ready() const { return call->isFinished() || call->isCanceled(); }
        void await_suspend(std::coroutine_handle<> job) const {
            auto* watcher = new QFutureWatcher<std::shared_ptr<Outcome<T>>>();
            QObject::connect(watcher, &QFutureWatcherBase::finished, [watcher, job] {
                watcher->deleteLater();
                job.resume();
            });
            watcher->setFuture(*call);
        }
        std::shared_ptr<Outcome<T>> await_resume() const {
            if (!guard->current()) return nullptr;
            std::shared_ptr<Outcome<T>> outcome = call->result();
            if constexpr (!std::is_same_v<F, const std::nullptr_t>) {
                if (!outcome->ok()) {
                    (*onFailure)(outcome->failure);
                    return nullptr;
                }
            }
            return outcome;
        }
    };
    static_assert(std::is_trivially_destructible_v<Settled<void, const std::nullptr_t>>);

    QPointer<QObject> owner_;
    std::function<bool()> current_;
    std::shared_ptr<std::atomic<int>> live_;
};

}  // namespace tarnwick
