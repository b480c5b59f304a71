// SPDX-License-Identifier: GPL-3.0-or-later
// One prepared SQLite statement, finalised whatever way the caller leaves.
#pragma once

#include <sqlite3.h>

#include <string_view>

namespace tarnwick {

// Holds one statement from sqlite3_prepare_v2 and finalises it in the destructor; a failed prepare
// leaves it null, which operator bool reports. Copying is deleted so no statement is finalised
// twice.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
            SQLITE_OK) {
            // Cleared after finalising so that get() and the destructor see only null once
            // preparing fails.
            sqlite3_finalize(statement_);
            statement_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace tarnwick
