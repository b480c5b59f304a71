// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/file_url.h"

#include <boost/url/parse.hpp>

#include <array>
#include <cstring>
#include <vector>

namespace tarnwick {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Letters, digits and the RFC 3986 path characters that stand for themselves.
constexpr std::array<bool, 256> plainPathBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 'a'; c <= 'z'; ++c) plain[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) plain[c] = true;
    for (int c = '0'; c <= '9'; ++c) plain[c] = true;
    for (char c : std::string_view("-._~!$&'()*+,;=:@/")) plain[static_cast<unsigned char>(c)] = true;
    return plain;
}();

// The form every file URL this application writes takes: "file://" with an empty host, then an
// absolute path of path characters and well-formed escapes. Anything else (another spelling of the
// scheme, a host, a query, a stray byte) is left to the full URL parser; so is a name that would
// hold a NUL byte or a slash. Reading each cached entry's URL this way, not through the parser, is
// most of the time it takes to read a large folder's cache.
std::optional<std::string> plainFileUrlPath(std::string_view text) {
    constexpr std::string_view prefix = "file:///";
    if (text.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string path;
    path.resize(text.size() - prefix.size() + 1);
    char* out = path.data();
    *out++ = '/';
    for (std::size_t i = prefix.size(); i < text.size(); ++i) {
        const char c = text[i];
        if (plainPathBytes[static_cast<unsigned char>(c)]) {
            *out++ = c;
            continue;
        }
        if (c != '%' || i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        const char decoded = static_cast<char>(high * 16 + low);
        if (high < 0 || low < 0 || decoded == '\0' || decoded == '/') return std::nullopt;
        *out++ = decoded;
        i += 2;
    }
    path.resize(static_cast<std::size_t>(out - path.data()));
    return path;
}

}  // namespace

FileUrl FileUrl::fromPath(std::string_view path) {
    return FileUrl{withoutTrailingSlashes(path)};
}

std::optional<FileUrl> FileUrl::parse(std::string_view text) {
    if (std::optional<std::string> path = plainFileUrlPath(text)) {
        // The same trailing-slash rule as fromPath, without a second copy of the path.
        while (path->size() > 1 && path->back() == '/') path->pop_back();
        return FileUrl{std::move(*path)};
    }
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed) return std::nullopt;
    const boost::urls::url_view& url = *parsed;
    if (!equalsIgnoringCase(url.scheme(), "file")) return std::nullopt;
    // Only local files: an empty host or "localhost", and an absolute path.
    if (url.has_authority()) {
        if (url.has_userinfo() || url.has_port()) return std::nullopt;
        std::string_view host = url.encoded_host();
        if (!host.empty() && !equalsIgnoringCase(host, "localhost")) return std::nullopt;
    }
    std::string path = url.path();
    if (path.empty() || path.front() != '/') return std::nullopt;
    // No name holds a NUL byte or a slash: one decoded from "%00" would cut the path short in every
    // system call, and one from "%2F" would turn a name into steps through other folders.
    for (auto segment : url.encoded_segments()) {
        if (segment.find("%00") != std::string_view::npos || segment.find("%2F") != std::string_view::npos ||
            segment.find("%2f") != std::string_view::npos)
            return std::nullopt;
    }
    return fromPath(path);
}

std::string percentEncoded(std::string_view bytes, std::string_view alsoPlain) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char c : bytes) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' ||
                           alsoPlain.find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            text.push_back(static_cast<char>(c));
        } else {
            text.push_back('%');
            text.push_back(hex[c >> 4]);
            text.push_back(hex[c & 0x0f]);
        }
    }
    return text;
}

char* FileUrl::writeText(char* out) const {
    // Written by hand rather than through a URL builder: a path that begins with "//" must not gain a
    // "/." prefix, and this runs for every entry of every cache write. Every byte outside the RFC 3986
    // path characters is percent-encoded, so any name round-trips. Runs of plain bytes are copied
    // whole: most names have none to encode.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::memcpy(out, "file://", 7);
    out += 7;
    const char* at = path.data();
    const char* const end = at + path.size();
    while (at != end) {
        const char* run = at;
        while (at != end && plainPathBytes[static_cast<unsigned char>(*at)]) ++at;
        std::memcpy(out, run, static_cast<std::size_t>(at - run));
        out += at - run;
        if (at == end) break;
        const auto c = static_cast<unsigned char>(*at++);
        out[0] = '%';
        out[1] = hex[c >> 4];
        out[2] = hex[c & 0x0f];
        out += 3;
    }
    return out;
}

std::size_t FileUrl::textLength() const {
    std::size_t length = 7 + path.size();
    for (const char c : path)
        if (!plainPathBytes[static_cast<unsigned char>(c)]) length += 2;
    return length;
}

std::string FileUrl::toString() const {
    std::string text(textBound(path.size()), '\0');
    text.resize(static_cast<std::size_t>(writeText(text.data()) - text.data()));
    return text;
}

std::string FileUrl::fileName() const {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileUrl::pathExtension() const {
    std::string name = fileName();
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

FileUrl FileUrl::parent() const {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return FileUrl{"."};
    if (slash == 0) return FileUrl{"/"};
    return FileUrl{path.substr(0, slash)};
}

FileUrl FileUrl::appending(std::string_view component) const {
    std::string result = path;
    if (result.empty() || result.back() != '/') result.push_back('/');
    result.append(component);
    return FileUrl{std::move(result)};
}

std::string FileUrl::standardizedPath() const {
    std::vector<std::string_view> parts;
    std::string_view rest = path;
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (std::string_view part : parts) {
        result.push_back('/');
        result.append(part);
    }
    return result.empty() ? std::string("/") : result;
}

}  // namespace tarnwick
