// SPDX-License-Identifier: GPL-3.0-or-later
// The journal record of one move of one file, and the three things a user can do with a selection.
#pragma once

#include "records/entry.h"
#include "records/file_url.h"
#include "records/instant.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

enum class Filing { file, archive, trash };

inline constexpr std::array<Filing, 3> allFilings{Filing::file, Filing::archive, Filing::trash};

std::string_view rawValue(Filing filing);  // "File by type", "Archive", "Move to Trash"
std::optional<Filing> filingFromRaw(std::string_view raw);

// The journal states. A stored text outside this list is kept as it is and never acted on.
namespace moveState {
inline constexpr std::string_view pending = "pending";
inline constexpr std::string_view filed = "filed";
inline constexpr std::string_view trashed = "trashed";
inline constexpr std::string_view checkTrash = "check Trash";
inline constexpr std::string_view skipped = "skipped";
inline constexpr std::string_view restoring = "restoring";
inline constexpr std::string_view restored = "restored";
inline constexpr std::string_view needsReview = "needs review";
// A trashed file that is no longer in the Trash: emptied, or put back by another program. Final.
inline constexpr std::string_view gone = "gone";
}  // namespace moveState

// A random (version 4) UUID; its text form is canonical upper-case.
struct RecordId {
    std::array<std::uint8_t, 16> bytes{};

    static RecordId random();
    // Accepts the canonical 36-character form in either case; nothing otherwise.
    static std::optional<RecordId> parse(std::string_view text);
    std::string text() const;

    bool operator==(const RecordId&) const = default;
    auto operator<=>(const RecordId&) const = default;
};

struct MoveRecord {
    RecordId id;
    Entry item;
    FileUrl destination;
    Instant date;
    std::string state;
    std::optional<bool> isTrash;
    // The confirmed action this move was one file of: every record of one filing carries the same id,
    // so the whole action can be listed and undone together. Records journalled before actions were
    // recorded have none and stand alone.
    std::optional<RecordId> action;
    // Where a restore put the file when its own name in the folder was taken by then; absent when it
    // went back under its own name (or was never restored).
    std::optional<FileUrl> restoredAs;
    // The name of the tidy rule that made this move; absent for a move the user chose by hand.
    std::optional<std::string> rule;

    // A new record with a fresh id and the current date.
    static MoveRecord make(Entry item, FileUrl destination, std::string_view state,
                           std::optional<bool> isTrash = std::nullopt);

    bool isTrashMove() const { return isTrash.value_or(false); }
    // Where the file is once restored: its own place, or the free name it was restored under.
    const FileUrl& restoredPlace() const { return restoredAs ? *restoredAs : item.url; }
    bool isRestorable() const { return state == moveState::filed || state == moveState::trashed; }

    bool operator==(const MoveRecord&) const = default;
};

// How one file is to be moved: the filing; for a filing, the folder under the connected folder it goes
// into (the kind's folder under "Filed" when empty); the confirmed action it is one file of; and the
// tidy rule that ordered it.
struct MoveOrder {
    Filing filing = Filing::file;
    std::vector<std::string> into;
    std::optional<RecordId> action;
    std::optional<std::string> rule;
};

// The folders of a path under the connected folder ("Filed/Bank"), outermost first. Nothing for a
// path that could lead out of it or names nothing: absolute, with a "." or ".." step, a NUL, a
// component longer than a name can be, or no component at all. Empty steps ("a//b/") are dropped.
std::optional<std::vector<std::string>> subfolderComponents(std::string_view path);

}  // namespace tarnwick

template <>
struct std::hash<tarnwick::Filing> {
    std::size_t operator()(tarnwick::Filing f) const noexcept {
        return std::hash<std::string_view>{}(tarnwick::rawValue(f));
    }
};
template <>
struct std::hash<tarnwick::RecordId> {
    std::size_t operator()(const tarnwick::RecordId& id) const noexcept;
};
