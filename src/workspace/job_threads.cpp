// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/job_threads.h"

#include "records/tarnwick_error.h"
#include "scanner/cancellation.h"
#include "workspace/display_name.h"

#include <QCoreApplication>
#include <QException>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarnwick {

JobFailure failureOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ScanCancelled&) {
        return {QString(), true};
    } catch (const QUnhandledException& wrapped) {
        // QtConcurrent wraps what it does not know; the original carries the text.
        if (wrapped.exception()) return failureOf(wrapped.exception());
        return {QCoreApplication::translate("Workspace", "Unknown error"), false};
    } catch (const std::exception& e) {
        // A message may quote a file name; it stays one line, so a name cannot forge another one.
        return {visibleText(QString::fromUtf8(e.what())), false};
    } catch (...) {
        return {QCoreApplication::translate("Workspace", "Unknown error"), false};
    }
}

QThreadPool& discardThread() {
    static QThreadPool* const pool = [] {
        // Never destroyed: discards may still be queued when the process ends, and their values
        // need no orderly end.
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        return threads;
    }();
    return *pool;
}

void releaseFreedMemoryLater() {
#ifdef __GLIBC__
    discardThread().start([] { ::malloc_trim(0); });
#endif
}

JobThreads::JobThreads() {
    serial_.setMaxThreadCount(1);
    // The thread stays for the life of the workspace: library calls come in bursts (a filing batch).
    serial_.setExpiryTimeout(-1);
    background_.setMaxThreadCount(4);
}

JobThreads::~JobThreads() {
    waitForDone();
}

bool JobThreads::settle(std::chrono::milliseconds grace) {
    serial_.waitForDone();
    return background_.waitForDone(static_cast<int>(grace.count()));
}

void JobThreads::waitForDone() {
    background_.waitForDone();
    serial_.waitForDone();
}

}  // namespace tarnwick
