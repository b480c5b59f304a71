// SPDX-License-Identifier: GPL-3.0-or-later
// An SQLite file layer for reading another program's database in place: the database and its
// write-ahead log are opened read-only, no lock is ever taken, nothing is written or deleted, and the
// log's index is kept in this process's own memory instead of the shared "-shm" file. What is read
// may be torn by a write of the owner meanwhile: callers check that the files stayed unchanged.
#pragma once

namespace tarnwick {

// The name to pass to sqlite3_open_v2 (with SQLITE_OPEN_READONLY); registered on first use.
const char* readOnlyVfsName();

}  // namespace tarnwick
