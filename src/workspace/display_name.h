// SPDX-License-Identifier: GPL-3.0-or-later
// How a file or folder name is written wherever the user reads it: decoded from its bytes, on one line,
// with every character that could hide, reorder or break the text shown as a visible escape.
#pragma once

#include "records/file_url.h"

#include <QString>

namespace tarnwick {

// `text` with control characters (C0, DEL, C1), line and paragraph separators and the bidirectional
// marks, embeddings, overrides and isolates written as "\uXXXX"; anything else unchanged.
QString visibleText(const QString& text);
// The last path component of `url`, decoded and made visible.
QString displayName(const FileUrl& url);
// The whole path of `url`, decoded and made visible.
QString displayPath(const FileUrl& url);

}  // namespace tarnwick
