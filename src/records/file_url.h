// SPDX-License-Identifier: GPL-3.0-or-later
// A file's location as an absolute path of raw bytes, with its file URL text form.
// The path is kept exactly as it was listed or given (no standardisation), so any name byte survives.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// Every byte outside the unreserved characters (letters, digits, "-._~") and `alsoPlain` as %XX.
std::string percentEncoded(std::string_view bytes, std::string_view alsoPlain);

struct FileUrl {
    std::string path;  // absolute, raw bytes, no trailing slash (except the root "/")

    static FileUrl fromPath(std::string_view path);  // drops trailing slashes
    // Parses "file://" URL text; nothing when the text is not a URL or not a local file URL.
    static std::optional<FileUrl> parse(std::string_view text);

    // "file:///..." with every byte outside the unreserved and path characters percent-encoded.
    std::string toString() const;
    // The same text written at `out`, which has room for textBound(path.size()) bytes; gives its end.
    // No byte of it needs escaping in a JSON string.
    char* writeText(char* out) const;
    static constexpr std::size_t textBound(std::size_t pathBytes) { return 7 + 3 * pathBytes; }
    // The length of toString(), without writing it.
    std::size_t textLength() const;

    std::string fileName() const;       // last path component
    std::string pathExtension() const;  // after the last dot of fileName(), "" if none
    FileUrl parent() const;             // the containing folder
    FileUrl appending(std::string_view component) const;
    // The path with "." and ".." steps and repeated slashes removed, resolved lexically.
    std::string standardizedPath() const;

    bool operator==(const FileUrl&) const = default;
    auto operator<=>(const FileUrl&) const = default;
};

}  // namespace tarnwick

template <>
struct std::hash<tarnwick::FileUrl> {
    std::size_t operator()(const tarnwick::FileUrl& url) const noexcept {
        return std::hash<std::string>{}(url.path);
    }
};
