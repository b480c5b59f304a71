// The connected folder as the application remembers it across launches (a path in the user's
// settings) and as it opens it (the resolved path of a folder it can read); the one other choice
// kept in the user's settings.
#pragma once

#include "records/file_url.h"

#include <optional>
#include <string>

namespace tarnwick {

// The stored path, or nothing when no folder is remembered.
std::optional<std::string> rememberedFolder();
// Replaces the stored path. Throws std::system_error when the settings cannot be written.
void rememberFolder(const FileUrl& folder);
void forgetRememberedFolder();

// The user's choice to read the browsers' download histories: true until turned off.
bool remembersReadsHistories();
void rememberReadsHistories(bool reads);

// The folder with every symbolic link on its path resolved, once it is known to be a folder that can
// be opened for reading. Throws TarnwickError "Folder access is unavailable. Choose the folder again."
// otherwise.
FileUrl resolvedFolder(const FileUrl& folder);

}  // namespace tarnwick
