// SPDX-License-Identifier: GPL-3.0-or-later
// Our freedesktop.org Trash: the home trash for files on the home volume, the volume's own trash
// ($topdir/.Trash/$uid or $topdir/.Trash-$uid) elsewhere. Files move by rename within their volume
// only; nothing is ever copied.
#pragma once

#include "records/entry.h"
#include "records/file_url.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// Moves the file named like `file` in the folder open as `folderFd` into the trash of its volume and
// returns its path there; `file` is the path the trash records as its origin. Throws std::system_error
// when the file cannot be trashed; the file is then where it was and no trash entry is left.
FileUrl trashFile(int folderFd, const FileUrl& file);
// The same for the file's folder as its path names it now (a link in its last step is refused).
FileUrl trashFile(const FileUrl& file);

// Renames a trashed file back to its original path without replacing anything, then removes its
// .trashinfo so file managers stop listing it. With an expected stamp, only that file is put back
// (ESTALE otherwise). Returns 0 or the rename's errno value.
int putBackFromTrash(const FileUrl& inTrash, const FileUrl& original,
                     const std::optional<Stamp>& expected = std::nullopt);

// Removes the .trashinfo of a trash entry whose file is no longer in the trash (a put back cut short
// after the rename). Does nothing when the file is still there or the path is not a trash entry.
void removeOrphanTrashInfo(const FileUrl& inTrash);

// Removes the .trashinfo files whose entry never arrived (a move to the Trash cut short between
// writing the info and the rename) and that name `file` as their origin. Nothing is made or searched
// beyond the trash that `file` would go to.
void removeOrphanTrashInfoFor(const FileUrl& file);

// The entry a move of `file` left in the trash of its volume (`stamp` is the file's as it was moved):
// an entry whose info file records `file` as its origin and whose file is that file (identity match).
// Nothing when there is none, or no trash; nothing is made or changed.
std::optional<FileUrl> findTrashed(const FileUrl& file, const Stamp& stamp);

// Whether a file trashed to `inTrash` has since left the Trash (emptied, or put back by another
// program): the trash's files folder is there and the name is free or holds another file. False for
// a trash that cannot be reached at all, or a path that is not a trash entry.
bool goneFromTrash(const FileUrl& inTrash, const Stamp& stamp);

// "Path=" value form: every byte outside [A-Za-z0-9-._~/] percent-encoded.
std::string trashInfoEncoded(std::string_view path);

}  // namespace tarnwick
