// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/entry.h"

#include <boost/url/parse.hpp>

namespace tarnwick {

namespace {
// Mixes one value into the running seed; the result depends on the order of calls, so the same
// values combined in another order usually give another seed.
inline void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
}  // namespace

// A file whose only change is its status-change time or link count, such as a permission change or
// a new hard link, still matches here, though operator== would say it differs.
bool Stamp::identityMatches(const Stamp& other) const {
    return device == other.device && inode == other.inode && bytes == other.bytes &&
           seconds == other.seconds && nanos == other.nanos;
}

std::string_view rawValue(Kind kind) {
    switch (kind) {
        case Kind::documents:
            return "Documents";
        case Kind::images:
            return "Images";
        case Kind::archives:
            return "Archives";
        case Kind::installers:
            return "Installers";
        case Kind::media:
            return "Media";
        case Kind::other:
            return "Other";
    }
    // Reached only for a value outside the six enumerators, which is then named "Other".
    return "Other";
}

// A linear search over the six kinds, so "images" in lower case gives nothing.
std::optional<Kind> kindFromRaw(std::string_view raw) {
    for (Kind kind : allKinds)
        if (rawValue(kind) == raw) return kind;
    return std::nullopt;
}

std::optional<std::string> Entry::sourceHost() const {
    if (origins.empty()) return std::nullopt;
    auto parsed = boost::urls::parse_uri(origins.front());
    // parse_uri needs a scheme, so a bare "example.com/file" gives nothing.
    if (!parsed || !parsed->has_authority()) return std::nullopt;
    // Decoded, a percent-encoded host could read as another host, a line break or markup.
    if (parsed->encoded_host().find('%') != boost::core::string_view::npos) return std::nullopt;
    std::string host = parsed->host_address();
    if (host.empty()) return std::nullopt;
    return host;
}

}  // namespace tarnwick

// All eight fields go in, to agree with operator==; two stamps that only pass identityMatches may
// hash differently.
std::size_t std::hash<tarnwick::Stamp>::operator()(const tarnwick::Stamp& s) const noexcept {
    std::size_t seed = 0;
    tarnwick::combine(seed, std::hash<std::int32_t>{}(s.device));
    tarnwick::combine(seed, std::hash<std::uint64_t>{}(s.inode));
    tarnwick::combine(seed, std::hash<std::int64_t>{}(s.bytes));
    tarnwick::combine(seed, std::hash<std::int64_t>{}(s.seconds));
    tarnwick::combine(seed, std::hash<std::int64_t>{}(s.nanos));
    tarnwick::combine(seed, std::hash<std::int64_t>{}(s.changeSeconds));
    tarnwick::combine(seed, std::hash<std::int64_t>{}(s.changeNanos));
    tarnwick::combine(seed, std::hash<std::uint16_t>{}(s.links));
    return seed;
}

std::size_t std::hash<tarnwick::Entry>::operator()(const tarnwick::Entry& e) const noexcept {
    std::size_t seed = 0;
    tarnwick::combine(seed, std::hash<tarnwick::FileUrl>{}(e.url));
    tarnwick::combine(seed, std::hash<tarnwick::Stamp>{}(e.stamp));
    tarnwick::combine(seed, std::hash<tarnwick::Instant>{}(e.arrived));
    tarnwick::combine(seed, std::hash<int>{}(static_cast<int>(e.kind)));
    // Origins are mixed in list order, so the same origins in another order usually hash
    // differently.
    for (std::string_view origin : e.origins) tarnwick::combine(seed, std::hash<std::string_view>{}(origin));
    // An absent digest mixes in a fixed value instead of a string hash.
    tarnwick::combine(seed, e.digest ? std::hash<std::string_view>{}(*e.digest) : 0x5bd1e995);
    return seed;
}
