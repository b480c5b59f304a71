// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/read_origins.h"

#include <plist/plist.h>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <sys/types.h>
#include <sys/xattr.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <unordered_set>

namespace tarnwick {

namespace {

// The kernel allocates (and zeroes) a buffer of the size a caller offers for every attribute call,
// so the buffers here are small; the rare larger value takes a second, exact-size read.
constexpr std::size_t smallAttributeBytes = 4096;

// Which attribute names the item carries (a symbolic link is never followed), read once so that the
// usual file, with none of ours, costs one call. Nothing when the list is long: then every name is
// tried.
std::optional<std::string_view> attributeNames(const std::string& path) {
    thread_local char names[512];
    const ssize_t size = ::llistxattr(path.c_str(), names, sizeof names);
    if (size < 0) return errno == ERANGE ? std::nullopt : std::optional<std::string_view>(std::string_view{});
    return std::string_view(names, static_cast<std::size_t>(size));
}

bool listed(std::optional<std::string_view> names, std::string_view name) {
    if (!names) return true;
    for (std::string_view rest = *names; !rest.empty();) {
        const std::size_t end = rest.find('\0');
        if (rest.substr(0, end) == name) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

// The value of one attribute, or nothing when it is missing, empty, larger than a reader accepts, or
// changed between the size query and the read of a large value. A small value is seen where this
// thread read it (its next call reuses that memory), a large one in `large`.
std::optional<std::string_view> readAttributeInPlace(const std::string& path, const char* name,
                                                     std::string& large) {
    thread_local char small[smallAttributeBytes];
    ssize_t size = ::lgetxattr(path.c_str(), name, small, sizeof small);
    if (size >= 0) {
        if (size == 0) return std::nullopt;
        return std::string_view(small, static_cast<std::size_t>(size));
    }
    if (errno != ERANGE) return std::nullopt;
    size = ::lgetxattr(path.c_str(), name, nullptr, 0);
    if (size < 1 || static_cast<std::size_t>(size) > maxAttributeBytes) return std::nullopt;
    large.assign(static_cast<std::size_t>(size), '\0');
    // A value that grew meanwhile gives ERANGE, one that shrank a shorter count: both are discarded.
    if (::lgetxattr(path.c_str(), name, large.data(), large.size()) != size) return std::nullopt;
    return std::string_view(large);
}

std::optional<std::string> readAttribute(const std::string& path, const char* name) {
    std::string large;
    const std::optional<std::string_view> value = readAttributeInPlace(path, name, large);
    if (!value) return std::nullopt;
    if (value->data() == large.data()) return large;
    return std::string(*value);
}

std::uint64_t bigEndian(const unsigned char* at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = value << 8 | at[i];
    return value;
}

// libplist parses every object the root reaches, recursively, and its cycle check walks the whole
// chain of parents for every object, so a list nested thousands deep costs a quarter of a second
// inside the library; and it copies a string once for every reference to it. Only an array of
// strings within maxWhereFromElements and maxWhereFromBytes is wanted: the trailer, the root and the
// objects the root refers to are checked first, and anything else never reaches the parser.
// Everything refused here, except a list past those bounds, is something the parser's answer would
// be refused for as well.
bool binaryListWithinBudget(std::string_view bytes) {
    constexpr std::size_t headerSize = 8;  // "bplist00"
    constexpr std::size_t trailerSize = 32;
    if (bytes.size() < headerSize + trailerSize) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* trailer = data + bytes.size() - trailerSize;
    const std::size_t offsetSize = trailer[6];
    const std::size_t referenceSize = trailer[7];
    const std::uint64_t objectCount = bigEndian(trailer + 8, 8);
    const std::uint64_t rootIndex = bigEndian(trailer + 16, 8);
    const std::uint64_t tableStart = bigEndian(trailer + 24, 8);
    const std::size_t tableEnd = bytes.size() - trailerSize;
    if (offsetSize < 1 || offsetSize > 8 || referenceSize < 1 || referenceSize > 8) return false;
    // Every object has an entry in the offset table, so the table's size bounds the object count.
    if (tableStart < headerSize || tableStart > tableEnd) return false;
    if (objectCount == 0 || objectCount > (tableEnd - tableStart) / offsetSize) return false;

    // Where object `index` starts: inside the object area, or nothing.
    auto objectAt = [&](std::uint64_t index) -> std::optional<std::size_t> {
        if (index >= objectCount) return std::nullopt;
        const std::uint64_t offset = bigEndian(data + tableStart + index * offsetSize, offsetSize);
        if (offset < headerSize || offset >= tableStart) return std::nullopt;
        return static_cast<std::size_t>(offset);
    };
    // The count of an array or string: in its marker's low bits, or in an integer object that
    // follows the marker. Gives the count and where the object's body starts.
    auto countAt = [&](std::size_t marker) -> std::optional<std::pair<std::uint64_t, std::size_t>> {
        const std::uint64_t count = data[marker] & 0x0F;
        const std::size_t at = marker + 1;
        if (count != 0x0F) return std::pair{count, at};
        if (at >= tableStart || data[at] >> 4 != 0x1) return std::nullopt;
        const std::size_t width = std::size_t{1} << (data[at] & 0x0F);
        if (width > 8 || width > tableStart - at - 1) return std::nullopt;
        return std::pair{bigEndian(data + at + 1, width), at + 1 + width};
    };
    const auto root = objectAt(rootIndex);
    if (!root || data[*root] >> 4 != 0xA) return false;  // not an array

    const auto array = countAt(*root);
    if (!array) return false;
    const auto [count, references] = *array;
    if (count > maxWhereFromElements || count > (tableStart - references) / referenceSize) return false;
    std::uint64_t named = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto element = objectAt(bigEndian(data + references + i * referenceSize, referenceSize));
        if (!element) return false;
        const unsigned kind = data[*element] >> 4;
        if (kind != 0x5 && kind != 0x6) return false;  // ASCII or UTF-16 string
        const auto string = countAt(*element);
        if (!string) return false;
        const auto [length, body] = *string;
        // Bytes in the object area, two per UTF-16 unit; a string running past it is damaged.
        const std::uint64_t room = tableStart - body;
        if (length > room || (kind == 0x6 && length > room / 2)) return false;
        named += kind == 0x6 ? 2 * length : length;
        if (named > maxWhereFromBytes) return false;
    }
    return true;
}

std::optional<std::vector<std::string>> parseBinary(std::string_view bytes) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    if (!binaryListWithinBudget(bytes)) return std::nullopt;
    plist_t root = nullptr;
    plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (!root) return std::nullopt;
    const std::unique_ptr<void, void (*)(plist_t)> owner(root, &plist_free);
    if (plist_get_node_type(root) != PLIST_ARRAY) return std::nullopt;
    std::vector<std::string> strings;
    strings.reserve(plist_array_get_size(root));
    // Fetching by index walks the child list from its start every time; the iterator walks it once.
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(root, &iterator);
    if (!iterator) return std::nullopt;
    const std::unique_ptr<void, void (*)(void*)> iteratorOwner(iterator, &std::free);
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(root, iterator, &item);
        if (!item) break;
        if (plist_get_node_type(item) != PLIST_STRING) return std::nullopt;
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(item, &length);
        if (!text) return std::nullopt;
        strings.emplace_back(text, static_cast<std::size_t>(length));
    }
    return strings;
}

// Only a <plist> holding one <array> of <string> elements matters, so a small stream reader does it
// (libplist's own XML reader reads out of bounds on crafted input). A property list declares no
// entities; the reader would expand every reference to a declared one, up to 4,096 characters
// each, so 64 KiB of references would come out as 80 MB of text.
std::optional<std::vector<std::string>> parseXml(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max())) return std::nullopt;
    if (bytes.find("<!ENTITY") != std::string_view::npos) return std::nullopt;
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!xml.readNextStartElement() || xml.name() != u"plist") return std::nullopt;
    if (!xml.readNextStartElement() || xml.name() != u"array") return std::nullopt;
    std::vector<std::string> strings;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"string" || strings.size() == maxWhereFromElements) return std::nullopt;
        const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError()) return std::nullopt;
        strings.push_back(text.toStdString());
    }
    if (xml.hasError() || !xml.isEndElement() || xml.name() != u"array") return std::nullopt;
    // Nothing may follow the array inside <plist>, and the document must be well formed to its end.
    if (xml.readNextStartElement() || xml.hasError()) return std::nullopt;
    while (!xml.atEnd()) xml.readNext();
    if (xml.error() != QXmlStreamReader::NoError) return std::nullopt;
    return strings;
}

bool isWebScheme(std::string_view scheme) {
    auto equalsIgnoringCase = [&](std::string_view expected) {
        if (scheme.size() != expected.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            char c = scheme[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != expected[i]) return false;
        }
        return true;
    };
    return equalsIgnoringCase("http") || equalsIgnoringCase("https");
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The bytes that stand as they are in the user information and the path: letters, digits and
// "-._~!$&'()*+,;=:@/" ('%' is looked at with what follows it).
constexpr std::array<bool, 256> plainBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 'a'; c <= 'z'; ++c) plain[static_cast<std::size_t>(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c) plain[static_cast<std::size_t>(c)] = true;
    for (int c = '0'; c <= '9'; ++c) plain[static_cast<std::size_t>(c)] = true;
    for (unsigned char c : std::string_view("-._~!$&'()*+,;=:@/")) plain[c] = true;
    return plain;
}();

// Download tools record an address as the server or the user gave it, with characters a strict
// parser refuses (spaces, "|", "^", brackets), most often in the query that cleaning drops anyway.
// So the fragment and the query go first, and whatever is still illegal in the user information or
// the path is percent-encoded. The host and port stay as written: a host with such characters in it
// is no host at all. Gives a view of `text` when nothing needs encoding (the usual case), else of
// `encoded`, which it fills.
std::string_view legalWithoutQueryAndFragment(std::string_view text, std::string& encoded) {
    text = text.substr(0, text.find('#'));
    text = text.substr(0, text.find('?'));
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.substr(colon + 1, 2) != "//") return text;
    const std::size_t authorityStart = colon + 3;
    const std::size_t pathStart = std::min(text.find('/', authorityStart), text.size());
    const std::size_t at = text.substr(authorityStart, pathStart - authorityStart).rfind('@');
    const std::size_t hostStart = at == std::string_view::npos ? authorityStart : authorityStart + at + 1;
    auto plain = [&](std::size_t i) {
        const char c = text[i];
        return i < authorityStart || (i >= hostStart && i < pathStart) ||
               plainBytes[static_cast<unsigned char>(c)] ||
               (c == '%' && i + 2 < text.size() && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]));
    };
    std::size_t first = 0;
    while (first < text.size() && plain(first)) ++first;
    if (first == text.size()) return text;

    static constexpr char hex[] = "0123456789ABCDEF";
    encoded.clear();
    encoded.reserve(text.size() + 16);
    encoded.append(text.substr(0, first));
    for (std::size_t i = first; i < text.size(); ++i) {
        if (plain(i)) {
            encoded.push_back(text[i]);
        } else {
            const auto byte = static_cast<unsigned char>(text[i]);
            const char escape[3] = {'%', hex[byte >> 4], hex[byte & 0x0F]};
            encoded.append(escape, 3);
        }
    }
    return encoded;
}

}  // namespace

std::optional<std::vector<std::string>> parseWhereFroms(std::string_view bytes) {
    if (bytes.substr(0, 6) == "bplist") return parseBinary(bytes);
    return parseXml(bytes);
}

std::string encodeWhereFroms(const std::vector<std::string>& addresses) {
    const std::unique_ptr<void, void (*)(plist_t)> root(plist_new_array(), &plist_free);
    for (const std::string& address : addresses)
        plist_array_append_item(root.get(), plist_new_string(address.c_str()));
    char* data = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root.get(), &data, &length);
    std::string bytes(data ? data : "", data ? length : 0);
    plist_to_bin_free(data);
    return bytes;
}

std::vector<std::string> cleanOrigins(const std::vector<std::string>& raw) {
    std::vector<std::string> kept;
    // The same recorded text always cleans to the same result, and a crafted list may repeat one
    // address tens of thousands of times. A short list (the usual two or three addresses) is
    // searched as it is; a long one through a set.
    constexpr std::size_t shortList = 16;
    std::unordered_set<std::string_view> tried;
    std::string encoded;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (kept.size() == maxOrigins) break;
        const std::string& text = raw[i];
        if (raw.size() <= shortList) {
            if (std::find(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(i), text) !=
                raw.begin() + static_cast<std::ptrdiff_t>(i))
                continue;
        } else if (!tried.insert(text).second) {
            continue;
        }
        const std::string_view legal = legalWithoutQueryAndFragment(text, encoded);
        auto parsed = boost::urls::parse_uri(boost::core::string_view(legal.data(), legal.size()));
        if (!parsed) continue;
        if (!isWebScheme(parsed->scheme())) continue;
        // A percent-encoded host names no host a download came from ("github.com%0Aevil.example").
        if (!parsed->has_authority() || parsed->encoded_host().empty() ||
            parsed->encoded_host().find('%') != boost::core::string_view::npos)
            continue;
        // Boost.URL 1.81 lets a path that does not start with "/" follow the authority
        // ("https://a@b@c/", "https://h:80:90/"), which no valid address has; taking it apart would
        // turn the rest into a new user or host.
        const auto path = parsed->encoded_path();
        if (!path.empty() && path.front() != '/') continue;
        // Without user information the address is the legal text itself.
        std::string absolute;
        if (parsed->has_userinfo()) {
            boost::urls::url address(*parsed);
            address.remove_userinfo();
            absolute = std::string(address.buffer());
        } else {
            absolute = std::string(legal);
        }
        if (absolute.size() > maxOriginBytes) continue;
        if (std::find(kept.begin(), kept.end(), absolute) == kept.end()) kept.push_back(std::move(absolute));
    }
    return kept;
}

std::vector<std::string> readOrigins(const FileUrl& url) {
    const std::optional<std::string_view> names = attributeNames(url.path);
    if (names && names->empty()) return {};
    std::vector<std::string> raw;
    if (listed(names, whereFromsAttribute)) {
        // Parsed where it was read: the list's own bytes are not needed afterwards.
        std::string large;
        if (auto bytes = readAttributeInPlace(url.path, whereFromsAttribute, large)) {
            if (auto list = parseWhereFroms(*bytes)) raw = std::move(*list);
        }
    }
    // Linux download tools record the final address and the referrer instead; they stand in only
    // when the where-from list gives nothing.
    if (raw.empty()) {
        for (const char* name : {originAttribute, referrerAttribute}) {
            if (!listed(names, name)) continue;
            if (auto value = readAttribute(url.path, name)) raw.push_back(std::move(*value));
        }
    }
    return cleanOrigins(raw);
}

}  // namespace tarnwick
