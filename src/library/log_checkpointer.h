// SPDX-License-Identifier: GPL-3.0-or-later
// Copies a library's write-ahead log into the library file on a thread of its own, so that a commit
// returns once its log is on disk: a large folder's list is hundreds of megabytes, and copying it a
// second time inside the commit would keep "Up to date" waiting for a second of tidying.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace tarnwick {

class LogCheckpointer {
public:
    LogCheckpointer(std::string file, std::chrono::milliseconds busyTimeout);
    // Waits for a copy under way; one still due is left to the last connection's close.
    ~LogCheckpointer();
    LogCheckpointer(const LogCheckpointer&) = delete;
    LogCheckpointer& operator=(const LogCheckpointer&) = delete;

    // Takes over the checkpoints `db` would make after its commits (at some megabytes of log). `db`
    // must be a connection to the same file, and outlive this.
    void watch(sqlite3* db);

private:
    static int afterCommit(void* self, sqlite3* db, const char* schema, int pages);
    void run();

    const std::string file_;
    const std::chrono::milliseconds busyTimeout_;
    int checkpointAtPages_ = 1000;
    std::mutex mutex_;
    std::condition_variable due_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::thread thread_;  // started with the first checkpoint
};

}  // namespace tarnwick
