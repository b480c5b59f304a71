// SPDX-License-Identifier: GPL-3.0-or-later
// Private copies of a browser's history database, so that it is read without ever writing to,
// locking or waiting for the files the running browser uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick {

// A folder only this user can enter (in the session's runtime folder, else /dev/shm, both memory file
// systems, else the temporary folder), removed with its contents when the object goes, or at a later
// start when the process was killed first (its name says which process made it).
class PrivateFolder {
public:
    // Nothing when no such folder can be made.
    static std::optional<PrivateFolder> make();
    ~PrivateFolder();
    PrivateFolder(PrivateFolder&& other) noexcept;
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    explicit PrivateFolder(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

// Removes the private folders that processes killed before they could remove them left behind (those
// whose process is gone), wherever make() puts them. Called at start.
void removeStalePrivateFolders();

// What changes whenever the owner writes the database or one of its logs ("-wal", "-journal"): equal
// states before and after reading a database in place mean that what was read was not torn.
struct DatabaseState {
    struct File {
        bool exists = false;
        std::uint64_t inode = 0, size = 0;
        std::int64_t modifiedSeconds = 0, modifiedNanos = 0, changedSeconds = 0, changedNanos = 0;
        bool operator==(const File&) const = default;
    };
    File database, wal, journal;
    bool operator==(const DatabaseState&) const = default;
};
DatabaseState databaseState(const std::string& database);

// Copies `database` and whichever of its "-wal" and "-journal" files exist into `folder` under
// `name` (with the same suffixes), so that SQLite opening the copy sees the same committed state the
// browser sees: the log's frames replay and a half-done transaction rolls back, on the copy. The
// browser's files are only read, never locked; when the database changed while it was copied, the
// copy is taken again, a few times at most. Gives the copy's path, or nothing (missing, unreadable,
// larger than `maxBytes`, never still long enough to copy).
std::optional<std::string> copyDatabase(const std::string& database, const std::string& folder,
                                        const std::string& name, std::uint64_t maxBytes);

}  // namespace tarnwick
