// SPDX-License-Identifier: GPL-3.0-or-later
// Where the application keeps its own files, in one place: the name it files everything under and its
// data folder with the library, the library's lock and the sample folder.
#pragma once

#include <QString>

namespace tarnwick {

// The organisation and application name, which also names the data folder and the settings file.
inline constexpr char appName[] = "Tarnwick";
// The sample folder's name inside the data folder.
inline constexpr char sampleFolderName[] = "Sample inbox";

// The data folder ("Tarnwick" in the XDG data home); empty when the system names no data home.
QString supportFolder();
// The library file in the data folder; empty without one.
QString libraryFile();
// The lock file held beside the library, inside `folder`.
QString libraryLockFile(const QString& folder);
// The sample folder in the data folder; empty without one.
QString sampleFolder();

}  // namespace tarnwick
