// SPDX-License-Identifier: GPL-3.0-or-later
// The filing folders this application made inside a connected folder. Each is remembered with its
// device and inode when mkdirat creates it, and removed when the last file that went there leaves
// it empty: an Undo then leaves the folder as it found it. A folder the user made, or one that
// someone replaced since, is never removed.
#include "library/library.h"
#include "library/library_text.h"
#include "library/sqlite_statement.h"
#include "records/tarnwick_error.h"
#include "scanner/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace tarnwick {

namespace {

constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string identityText(const struct stat& st) {
    return std::to_string(static_cast<std::uint64_t>(st.st_dev)) + " " +
           std::to_string(static_cast<std::uint64_t>(st.st_ino));
}

}  // namespace

void Library::rememberMadeFolder(const FileUrl& path, int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return;
    // A memo for tidying up later: a move does not fail for want of it (and a library that cannot
    // be written fails the move at its journal record anyway).
    try {
        putValue(identityText(st), path.path, Table::folders);
    } catch (const TarnwickError&) {
    }
}

void Library::removeMadeFolders(int folderFd, const FileUrl& folder, const std::vector<std::string>& components) {
    // Deepest first: "Filed" can only go once its kind folder has.
    for (std::size_t depth = components.size(); depth > 0; --depth) {
        UniqueFd parent(::dup(folderFd));
        FileUrl path = folder;
        for (std::size_t i = 0; i + 1 < depth && parent.valid(); ++i) {
            parent.reset(::openat(parent.get(), components[i].c_str(), folderOpenFlags));
            path = path.appending(components[i]);
        }
        if (!parent.valid()) return;
        const std::string& name = components[depth - 1];
        path = path.appending(name);

        Statement lookup(db_, "SELECT value FROM folders WHERE key=?");
        if (!lookup) return;
        sqlite3_bind_text(lookup.get(), 1, path.path.data(), static_cast<int>(path.path.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(lookup.get()) != SQLITE_ROW) continue;
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(lookup.get(), 0));
        const std::string made(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(lookup.get(), 0)));

        struct stat st;
        const bool present = ::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (present && S_ISDIR(st.st_mode) && identityText(st) == made) {
            // rmdir removes only an empty folder, whatever arrives between a look and the call.
            if (::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) continue;
        }
        // Gone, removed now, or no longer the folder that was made: nothing more to remember. The
        // file has moved either way, so a failed write here is left for the next time.
        try {
            remove(Table::folders, path.path);
        } catch (const TarnwickError&) {
        }
    }
}

void Library::forgetMadeFolders(const FileUrl& folder) {
    Statement statement(db_, "DELETE FROM folders WHERE substr(key, 1, length(?1) + 1) = ?1 || '/'");
    if (!statement) throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not clear history."));
    sqlite3_bind_text(statement.get(), 1, folder.path.data(), static_cast<int>(folder.path.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) != SQLITE_DONE)
        throw libraryError(QT_TRANSLATE_NOOP("Library", "Could not clear history."));
}

}  // namespace tarnwick
