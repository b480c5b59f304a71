// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/log_checkpointer.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <utility>

namespace tarnwick {

namespace {

// SQLite's own automatic checkpoints come at a thousand pages of log, 4 MB at its usual pages.
constexpr int checkpointAtBytes = 4 << 20;

}  // namespace

LogCheckpointer::LogCheckpointer(std::string file, std::chrono::milliseconds busyTimeout)
    : file_(std::move(file)), busyTimeout_(busyTimeout) {}

LogCheckpointer::~LogCheckpointer() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    due_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void LogCheckpointer::watch(sqlite3* db) {
    int pageBytes = 4096;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        pageBytes = std::max(sqlite3_column_int(statement, 0), 512);
    sqlite3_finalize(statement);
    checkpointAtPages_ = std::max(checkpointAtBytes / pageBytes, 1);
    sqlite3_wal_hook(db, &LogCheckpointer::afterCommit, this);
}

int LogCheckpointer::afterCommit(void* self, sqlite3*, const char*, int pages) {
    auto* checkpointer = static_cast<LogCheckpointer*>(self);
    if (pages < checkpointer->checkpointAtPages_) return SQLITE_OK;
    {
        const std::lock_guard lock(checkpointer->mutex_);
        checkpointer->wanted_ = true;
        // Without a thread (none could be started) the log waits for the next commit or the close.
        if (!checkpointer->thread_.joinable() && !checkpointer->stopping_) try {
                checkpointer->thread_ = std::thread(&LogCheckpointer::run, checkpointer);
            } catch (const std::system_error&) {
            }
    }
    checkpointer->due_.notify_all();
    return SQLITE_OK;
}

void LogCheckpointer::run() {
    // A connection of its own: the owner's stays free for its next statement meanwhile.
    using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;
    Connection db(nullptr, sqlite3_close);
    // A log that readers keep from emptying is tried again a little later, a few times.
    constexpr int attempts = 50;
    constexpr auto pause = std::chrono::milliseconds(100);
    int left = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (left > 0)
            due_.wait_for(lock, pause, [this] { return stopping_; });
        else
            due_.wait(lock, [this] { return wanted_ || stopping_; });
        if (stopping_) return;
        if (std::exchange(wanted_, false)) left = attempts;
        --left;
        lock.unlock();
        if (!db) {
            sqlite3* opened = nullptr;
            if (sqlite3_open_v2(file_.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
                SQLITE_OK) {
                sqlite3_busy_timeout(opened, static_cast<int>(busyTimeout_.count()));
                // A connection finds the log when it first reads; until then it has none to copy.
                sqlite3_exec(opened, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
                db.reset(opened);
            } else {
                sqlite3_close(opened);
                left = 0;
            }
        }
        if (db) {
            // First the copy, which lets the owner go on writing; then, once all of it is in the
            // library, the log file is cut back to nothing (briefly holding off writers), so that a
            // large list does not leave a log of its size beside the library.
            int logged = 0, copied = 0;
            if (sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) ==
                    SQLITE_OK &&
                copied == logged &&
                sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK)
                left = 0;
        }
        lock.lock();
    }
}

}  // namespace tarnwick
