// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/move_record.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace tarnwick {

// Gives each filing its stored text. A value outside the three enumerators falls through to the
// first text.
std::string_view rawValue(Filing filing) {
    switch (filing) {
        case Filing::file:
            return "File by type";
        case Filing::archive:
            return "Archive";
        case Filing::trash:
            return "Move to Trash";
    }
    return "File by type";
}

// Needs an exact, case-sensitive match with one of the three texts; any other text gives nothing.
std::optional<Filing> filingFromRaw(std::string_view raw) {
    for (Filing filing : allFilings)
        if (rawValue(filing) == raw) return filing;
    return std::nullopt;
}

// Loops because getrandom may fill fewer bytes than asked or be interrupted by a signal; any other
// error throws. It then sets the high nibble of byte 6 to 4 and the top two bits of byte 8 to
// binary 10.
RecordId RecordId::random() {
    RecordId id;
    std::size_t filled = 0;
    while (filled < id.bytes.size()) {
        ssize_t n = ::getrandom(id.bytes.data() + filled, id.bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(n);
    }
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0f) | 0x40);  // version 4
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return id;
}

namespace {
constexpr bool isHyphenPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Reads hex pairs at fixed positions around the hyphens at 8, 13, 18 and 23, so 32 digits give
// exactly 16 bytes. The last pair starts at 34, so text[i + 1] stays within the 36 characters.
std::optional<RecordId> RecordId::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    RecordId id;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int high = hexValue(text[i]), low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        id.bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return id;
}

// Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping that parse reads back.
std::string RecordId::text() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0f]);
    }
    return out;
}

// The action, restoredAs and rule fields stay empty.
MoveRecord MoveRecord::make(Entry item, FileUrl destination, std::string_view state,
                            std::optional<bool> isTrash) {
    MoveRecord record;
    record.id = RecordId::random();
    record.item = std::move(item);
    record.destination = std::move(destination);
    record.date = Instant::now();
    record.state = std::string(state);
    record.isTrash = isTrash;
    return record;
}

// Takes the steps between slashes one at a time, skipping empty ones, so "a//b/" gives {"a", "b"}.
// A step of 256 bytes or more is refused.
std::optional<std::vector<std::string>> subfolderComponents(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
    std::vector<std::string> components;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (step.empty()) continue;
        if (step == "." || step == ".." || step.size() > 255) return std::nullopt;
        components.emplace_back(step);
    }
    if (components.empty()) return std::nullopt;
    return components;
}

}  // namespace tarnwick

// Hashes the 16 raw bytes as one string, so equal ids hash equally.
std::size_t std::hash<tarnwick::RecordId>::operator()(const tarnwick::RecordId& id) const noexcept {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(id.bytes.data()), id.bytes.size()));
}
