// SPDX-License-Identifier: GPL-3.0-or-later
// Points where tests can step into the library's file operations: to stop a process between a journal
// write and the file operation it announces, to stand in for the Trash, to make the no-replace rename
// behave like a file system that does not know the flag, to see folders synced, or to lower SQLite's
// limits. All of them are unset in the application.
#pragma once

#include "records/file_url.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace tarnwick::testSeams {

// Called with the state just journalled ("pending" or "restoring"), before the file is touched.
inline std::function<void(std::string_view state)> afterJournal;

// Replaces the Trash for moves: returns the new location, nothing for "moved but location unknown",
// or throws for a refusal.
inline std::function<std::optional<FileUrl>(const FileUrl& file)> trash;

// Replaces renameat2 in the exclusive rename; same contract as the system call.
inline int (*renameat2Call)(int oldDirFd, const char* oldName, int newDirFd, const char* newName,
                            unsigned flags) = nullptr;

// Called in the link-and-unlink rename between the link and the removal of the old name.
inline std::function<void()> afterLink;

// Replaces fsync for the folders of a finished rename; same contract as the system call.
inline std::function<int(int dirFd)> syncCall;

// Called in a restore between the identity check on the folder's descriptor and the rename.
inline std::function<void()> beforeCheckedRename;

// Called when a file's trash info has been written, before the file is renamed into the trash.
inline std::function<void()> afterTrashInfo;

// Lowers SQLite's largest value (and row) for libraries opened from now on, so that tests reach it
// with small values; 0 keeps SQLite's own.
inline int sqliteLengthLimit = 0;

// A cached list up to this many bytes is kept in one row, a longer one in rows of at most
// listPartBytes; each row's text is encoded side by side in stretches of about listStretchBytes (0:
// the writer's own choice). Tests lower them to reach those paths with small lists.
inline std::size_t wholeListUpTo = std::size_t{64} << 20;
inline std::size_t listPartBytes = std::size_t{16} << 20;
inline std::size_t listStretchBytes = 0;
// A cached list longer than this many bytes (all its rows together) is read piece by piece.
inline std::size_t piecewiseListAbove = std::size_t{64} << 20;

}  // namespace tarnwick::testSeams
