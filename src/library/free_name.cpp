// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/free_name.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <cerrno>

namespace tarnwick {

namespace {

// The extension kept after the number. Compressed tarballs keep both parts, so that file managers
// still see "backup (2).tar.gz" as a tarball; a leading dot is part of the name, not an extension.
std::size_t extensionStart(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return name.size();
    const std::size_t inner = name.rfind('.', dot - 1);
    if (inner != std::string_view::npos && inner != 0 && name.substr(inner, dot - inner) == ".tar") return inner;
    return dot;
}

// At most `bytes` bytes of `text`, not ending inside a UTF-8 sequence.
std::string_view prefixOf(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// Only a name that is seen to exist counts as taken: any other answer (no permission, say) is left
// for the rename to report.
bool isTaken(int dirFd, const std::string& name) {
    struct stat st;
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

std::string numberedName(std::string_view name, int number) {
    std::string_view extension = name.substr(extensionStart(name));
    std::string_view stem = name.substr(0, name.size() - extension.size());
    if (extension.size() > NAME_MAX / 2) {  // not an extension anyone would want kept whole
        stem = name;
        extension = {};
    }
    // "cv (1)" or "cv(1)": number on in that style instead of adding a second number.
    std::string_view space = " ";
    if (!stem.empty() && stem.back() == ')') {
        std::size_t digits = stem.size() - 1;
        while (digits > 0 && stem[digits - 1] >= '0' && stem[digits - 1] <= '9') --digits;
        const std::size_t count = stem.size() - 1 - digits;
        // Something must come before "(": a name that is only a number keeps it.
        if (count > 0 && count <= 4 && digits >= 2 && stem[digits - 1] == '(') {
            std::size_t cut = digits - 1;
            space = stem[cut - 1] == ' ' ? " " : "";
            if (!space.empty()) --cut;
            if (cut > 0) stem = stem.substr(0, cut);
            else space = " ";
        }
    }
    const std::string suffix = std::string(space) + "(" + std::to_string(number) + ")";
    const std::size_t room = NAME_MAX - suffix.size() - extension.size();
    return std::string(prefixOf(stem, room)) + suffix + std::string(extension);
}

std::optional<std::string> nextFreeName(int dirFd, const std::string& name) {
    if (!isTaken(dirFd, name)) return name;
    for (int number = 1; number <= maxNumberedNames; ++number) {
        std::string candidate = numberedName(name, number);
        if (!isTaken(dirFd, candidate)) return candidate;
    }
    return std::nullopt;
}

FreeNameResult renameToFreeName(int dirFd, const std::string& name,
                                const std::function<int(const std::string& candidate)>& attempt) {
    for (int number = 0; number <= maxNumberedNames; ++number) {
        std::string candidate = number == 0 ? name : numberedName(name, number);
        // A look first spares a failed rename (and its journal write) for every name in use; the
        // exclusive rename still has the last word.
        if (isTaken(dirFd, candidate)) continue;
        const int error = attempt(candidate);
        if (error == 0) return {0, std::move(candidate)};
        if (error != EEXIST) return {error, {}};
    }
    return {EEXIST, {}};
}

}  // namespace tarnwick
