// SPDX-License-Identifier: GPL-3.0-or-later
// One scanned file of the connected folder, its identity stamp and its type category.
#pragma once

#include "records/file_url.h"
#include "records/instant.h"
#include "records/packed_texts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The eight fields of one lstat of a file; a full match of all eight means "the same file, unchanged".
// The two short fields come last so that a million stamps carry no padding between fields; the stored
// form keeps its own order. Name the fields when initialising one (Stamp{.inode = ...}).
struct Stamp {
    std::uint64_t inode = 0;
    std::int64_t bytes = 0;
    std::int64_t seconds = 0;
    std::int64_t nanos = 0;
    std::int64_t changeSeconds = 0;
    std::int64_t changeNanos = 0;
    std::int32_t device = 0;
    std::uint16_t links = 0;

    bool operator==(const Stamp&) const = default;
    // Same device, inode, size and modification time; status-change time and link count not compared.
    bool identityMatches(const Stamp& other) const;
};

enum class Kind { documents, images, archives, installers, media, other };

inline constexpr std::array<Kind, 6> allKinds{Kind::documents,  Kind::images, Kind::archives,
                                              Kind::installers, Kind::media,  Kind::other};

// "Documents", "Images", ...: the stored form, the display name and the kind folder's name.
std::string_view rawValue(Kind kind);
// Only the six exact, case-sensitive raw values give a kind.
std::optional<Kind> kindFromRaw(std::string_view raw);

struct Entry {
    FileUrl url;
    Stamp stamp;
    Instant arrived;
    Kind kind = Kind::other;
    PackedTexts origins;  // the addresses it was downloaded from
    OptionalText digest;  // Base64 SHA-256 of the whole content

    bool operator==(const Entry&) const = default;

    // Host of the first origin; nothing when there is none or it has no host.
    std::optional<std::string> sourceHost() const;
};

}  // namespace tarnwick

template <>
struct std::hash<tarnwick::Stamp> {
    std::size_t operator()(const tarnwick::Stamp& s) const noexcept;
};
template <>
struct std::hash<tarnwick::Entry> {
    std::size_t operator()(const tarnwick::Entry& e) const noexcept;
};
