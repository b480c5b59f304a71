// Our freedesktop.org Trash: the home trash for files on the home volume, the volume's own trash
// ($topdir/.Trash/$uid or $topdir/.Trash-$uid) elsewhere. Files move by rename within their volume
// only; nothing is ever copied.
#pragma once

#include "records/file_url.h"

#include <string>
#include <string_view>

namespace tarnwick {

// Moves the file into the trash of its volume and returns its path there. Throws std::system_error
// when the file cannot be trashed; the file is then where it was.
FileUrl trashFile(const FileUrl& file);

// Renames a trashed file back to its original path without replacing anything, then removes its
// .trashinfo so file managers stop listing it. Returns 0 or the rename's errno value.
int putBackFromTrash(const FileUrl& inTrash, const FileUrl& original);

// Removes the .trashinfo of a trash entry whose file is no longer in the trash (a put back cut short
// after the rename). Does nothing when the file is still there or the path is not a trash entry.
void removeOrphanTrashInfo(const FileUrl& inTrash);

// "Path=" value form: every byte outside [A-Za-z0-9-._~/] percent-encoded.
std::string trashInfoEncoded(std::string_view path);

}  // namespace tarnwick
