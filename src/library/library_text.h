// SPDX-License-Identifier: GPL-3.0-or-later
// The library's messages in the user's language. Each text is marked where it is written with
// QT_TRANSLATE_NOOP("Library", ...), which is how the translation tools find it; these functions look
// it up when the error is raised. "%1" and "%2" in the text take `first` and `second`.
#pragma once

#include "records/tarnwick_error.h"

#include <QtGlobal>

#include <string>
#include <string_view>

namespace tarnwick {

std::string libraryText(const char* text, std::string_view first = {}, std::string_view second = {});

inline TarnwickError libraryError(const char* text, std::string_view name = {}) {
    return TarnwickError(libraryText(text, name));
}

}  // namespace tarnwick
