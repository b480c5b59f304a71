// Where the workspace's slow work runs: the library's serial thread (one call at a time, to
// completion) and the background threads of scans. Every call comes back as a future of an Outcome,
// so that a failure of any type, thrown on any thread, reaches the GUI thread as the text the user
// should see.
#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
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

// `co_await nextTurn()` suspends a job until the GUI thread's event loop comes round again: a job
// started by an operation runs after the operation has returned, as a job posted to the main queue
// would, never inside it.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> job) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [job] { job.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};
inline NextTurn nextTurn() {
    return {};
}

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

// In a coroutine, keep the future these give in a named variable and co_await that: GCC 12 destroys
// the temporaries of a full-expression that contains co_await twice (a lambda passed in place, say).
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

}  // namespace tarnwick
