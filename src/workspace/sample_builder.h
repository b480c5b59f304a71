// SPDX-License-Identifier: GPL-3.0-or-later
// The sample folder a new user can try the application on: a picture and six small text files,
// made once and never rewritten.
#pragma once

#include "records/file_url.h"

namespace tarnwick {

// Creates `folder` (with any missing parents) and fills it: each of its two steps runs until it has
// written its hidden marker once, and never replaces an existing file, so files the user moved away
// stay away and a step cut short resumes with the files still missing. Throws std::system_error naming
// the folder or file that could not be made, with the platform's description.
void buildSample(const FileUrl& folder);

}  // namespace tarnwick
