#include "workspace/job_threads.h"

#include "records/tarnwick_error.h"
#include "scanner/cancellation.h"
#include "workspace/display_name.h"

#include <QException>

namespace tarnwick {

JobFailure failureOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ScanCancelled&) {
        return {QString(), true};
    } catch (const QUnhandledException& wrapped) {
        // QtConcurrent wraps what it does not know; the original carries the text.
        if (wrapped.exception()) return failureOf(wrapped.exception());
        return {QStringLiteral("Unknown error"), false};
    } catch (const std::exception& e) {
        // A message may quote a file name; it stays one line, so a name cannot forge another one.
        return {visibleText(QString::fromUtf8(e.what())), false};
    } catch (...) {
        return {QStringLiteral("Unknown error"), false};
    }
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

void JobThreads::waitForDone() {
    background_.waitForDone();
    serial_.waitForDone();
}

}  // namespace tarnwick
