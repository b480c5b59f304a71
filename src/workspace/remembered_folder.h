// SPDX-License-Identifier: GPL-3.0-or-later
// The connected folder as the application remembers it across launches (a path in the user's
// settings) and as it opens it (the resolved path of a folder it can read); the one other choice
// kept in the user's settings.
#pragma once

#include "records/file_url.h"

#include <QString>

#include <optional>
#include <string>

namespace tarnwick {

// The stored path, or nothing when no folder is remembered.
std::optional<std::string> rememberedFolder();
// Replaces the stored path. Throws std::system_error when the settings cannot be written.
void rememberFolder(const FileUrl& folder);
// Removes the stored path. Throws std::system_error when the settings cannot be written: the path is
// then still stored, and the next launch would connect the folder again.
void forgetRememberedFolder();

// The user's choice to read the browsers' download histories: true until turned off.
bool remembersReadsHistories();
void rememberReadsHistories(bool reads);

// The bytes of the local path that `path` (a path as the toolkit decodes it) names. A name that is not
// valid UTF-8 decodes with replacement characters, so each such step is matched against its folder's
// listing to find the name's own bytes; steps that match nothing or more than one name stay as encoded.
std::string localPathBytes(const QString& path);

// The folder with every symbolic link on its path resolved, once it is known to be a folder that can
// be opened for reading. Throws TarnwickError "Folder access is unavailable. Choose the folder again."
// otherwise.
FileUrl resolvedFolder(const FileUrl& folder);

}  // namespace tarnwick
