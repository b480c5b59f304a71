// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop does with a file on the user's behalf: open it in its default application, or
// show it selected in the file manager.
#pragma once

#include "records/file_url.h"

#include <QUrl>

namespace tarnwick {

// The file URL with its path bytes kept exactly (names need not be valid UTF-8).
QUrl toQUrl(const FileUrl& url);

void openWithDefaultApplication(const FileUrl& url);

// Asks the file manager (org.freedesktop.FileManager1.ShowItems) to open a window on the file's
// folder with the file selected; where no file manager answers, the folder is opened instead. The
// file is not looked up first: one that has gone away is simply not selected.
void revealInFileManager(const FileUrl& url);

}  // namespace tarnwick
