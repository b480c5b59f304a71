// SPDX-License-Identifier: GPL-3.0-or-later
// Which listed items of the connected folder become entries, and the type category of each.
#pragma once

#include "records/entry.h"
#include "records/file_url.h"

#include <array>
#include <string_view>
#include <vector>

namespace tarnwick {

inline constexpr std::array<std::string_view, 5> partialExtensions{"part", "crdownload", "download", "tmp",
                                                                   "icloud"};
inline constexpr std::array<std::string_view, 2> installerExtensions{"pkg", "dmg"};
// The Linux package formats: Debian, RPM, AppImage, Flatpak bundles, references and repositories,
// Snap. Recognised by their type in the shared MIME database, these extensions where it has none.
inline constexpr std::array<std::string_view, 9> linuxInstallerTypes{"application/vnd.debian.binary-package",
                                                                     "application/x-rpm",
                                                                     "application/x-source-rpm",
                                                                     "application/vnd.appimage",
                                                                     "application/x-iso9660-appimage",
                                                                     "application/vnd.flatpak",
                                                                     "application/vnd.flatpak.ref",
                                                                     "application/vnd.flatpak.repo",
                                                                     "application/vnd.snap"};
inline constexpr std::array<std::string_view, 7> linuxInstallerExtensions{
    "deb", "rpm", "appimage", "flatpak", "flatpakref", "flatpakrepo", "snap"};
// Disk images as Linux distributions and firmware are downloaded: installers, like .dmg. The MIME
// database files them under application types that say nothing of installing.
inline constexpr std::array<std::string_view, 2> diskImageExtensions{"iso", "img"};
inline constexpr std::array<std::string_view, 7> archiveExtensions{"zip", "tar", "gz", "bz2",
                                                                   "xz",  "7z",  "rar"};
inline constexpr std::array<std::string_view, 8> documentExtensions{"pdf",     "doc",   "docx", "xlsx",
                                                                    "numbers", "pages", "pptx", "key"};
// The OpenDocument formats LibreOffice writes. Their registered types are application types, so only
// this list makes them documents (a drawing, .odg, included: it is edited like the others).
inline constexpr std::array<std::string_view, 4> openDocumentExtensions{"odt", "ods", "odp", "odg"};

// The immediate children of the folder, hidden items (names beginning with a dot) left out, in no
// particular order. Throws std::system_error with the platform's description when it cannot be listed.
std::vector<FileUrl> listFolder(const FileUrl& folder);

// True when the lower-cased extension marks a download still in progress.
bool isPartialDownload(const FileUrl& url);

// The kind from the extension alone; the content is never opened. Safe from any thread.
Kind classifyKind(const FileUrl& url);

}  // namespace tarnwick
