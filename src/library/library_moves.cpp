// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/exclusive_rename.h"
#include "library/free_name.h"
#include "library/library.h"
#include "library/test_seams.h"
#include "library/trash.h"
#include "records/tarnwick_error.h"
#include "scanner/item_status.h"
#include "scanner/read_stamp.h"
#include "scanner/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <vector>

namespace tarnwick {

namespace {

constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> destinationComponents(const MoveOrder& order, Kind kind) {
    if (order.filing == Filing::archive) return {"Tarnwick Archive"};
    if (!order.into.empty()) {
        // Checked again here, whoever made the order: every step stays below the connected folder.
        std::string joined;
        for (const std::string& step : order.into) joined += step + '/';
        if (subfolderComponents(joined) != order.into)
            throw TarnwickError("The filing destination must be an accessible folder.");
        return order.into;
    }
    return {"Filed", std::string(rawValue(kind))};
}

void announceJournalled(std::string_view state) {
    if (testSeams::afterJournal) testSeams::afterJournal(state);
}

std::optional<FileUrl> callTrash(int folderFd, const FileUrl& file) {
    if (testSeams::trash) return testSeams::trash(file);
    return trashFile(folderFd, file);
}

// The stamp of the file `name` in an open folder, read the one way every stamp is read.
std::optional<Stamp> stampAt(int folderFd, const std::string& name) {
    UniqueFd item(::openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!item.valid()) return std::nullopt;
    auto status = readOpenItemStatus(item.get());
    if (!status) return std::nullopt;
    return status->stamp;
}

}  // namespace

std::optional<std::string> filedNameFor(const Entry& entry, Filing filing, const FileUrl& folder) {
    return filedNameFor(entry, MoveOrder{filing, {}, std::nullopt, std::nullopt}, folder);
}

std::optional<std::string> filedNameFor(const Entry& entry, const MoveOrder& order, const FileUrl& folder) {
    if (order.filing == Filing::trash) return std::nullopt;
    std::vector<std::string> components;
    try {
        components = destinationComponents(order, entry.kind);
    } catch (const TarnwickError&) {
        return std::nullopt;
    }
    UniqueFd current(::open(folder.path.c_str(), folderOpenFlags));
    for (const std::string& component : components) {
        if (!current.valid()) break;
        current.reset(::openat(current.get(), component.c_str(), folderOpenFlags));
    }
    // A destination folder that is not there yet holds no name.
    if (!current.valid()) return std::nullopt;
    const std::string name = entry.url.fileName();
    auto free = nextFreeName(current.get(), name);
    if (!free || *free == name) return std::nullopt;
    return free;
}

FileUrl Library::move(const Entry& entry, Filing filing, const FileUrl& folder, std::optional<RecordId> action) {
    return move(entry, MoveOrder{filing, {}, action, std::nullopt}, folder);
}

FileUrl Library::move(const Entry& entry, const MoveOrder& order, const FileUrl& folder) {
    const Filing filing = order.filing;
    const std::optional<RecordId>& action = order.action;
    const std::string name = entry.url.fileName();
    auto now = readStamp(entry.url);
    if (entry.url.parent().standardizedPath() != folder.standardizedPath() || !now || *now != entry.stamp)
        throw TarnwickError(name + " changed. Refresh and review it again.");

    if (filing == Filing::trash) return moveToTrash(entry, folder, order);

    UniqueFd folderFd(::open(folder.path.c_str(), folderOpenFlags));
    if (!folderFd.valid()) throw TarnwickError("Reconnect the inbox folder.");

    // Every step below the connected folder goes through a descriptor opened without following links,
    // so a "Filed" that is a link or a file is refused instead of followed.
    UniqueFd current(::dup(folderFd.get()));
    if (!current.valid()) throw TarnwickError("Reconnect the inbox folder.");
    FileUrl destination = folder;
    const std::vector<std::string> components = destinationComponents(order, entry.kind);
    for (const std::string& component : components) {
        const bool made = ::mkdirat(current.get(), component.c_str(), 0755) == 0;
        if (!made && errno != EEXIST) throw TarnwickError("Could not create the filing folder.");
        current.reset(::openat(current.get(), component.c_str(), folderOpenFlags));
        if (!current.valid()) throw TarnwickError("The filing destination must be an accessible folder.");
        destination = destination.appending(component);
        if (made) rememberMadeFolder(destination, current.get());
    }

    // The pending record names the name the file will most likely take, so that a rename that goes as
    // expected costs no further journal write.
    MoveRecord record = MoveRecord::make(
        entry, destination.appending(nextFreeName(current.get(), name).value_or(name)), moveState::pending);
    record.action = action;
    record.rule = order.rule;
    putRecord(record);
    announceJournalled(record.state);

    // Keep both: a name taken at the destination moves the file to the next free numbered name. The
    // journal names each name before the rename that may take it, so that a crash in between leaves a
    // record that points where the file can be.
    const FreeNameResult taken = renameToFreeName(current.get(), name, [&](const std::string& candidate) {
        if (candidate != record.destination.fileName()) {
            record.destination = destination.appending(candidate);
            putRecord(record);
        }
        return exclusiveRename(folderFd.get(), name.c_str(), current.get(), candidate.c_str());
    });
    if (taken.error != 0) {
        record.state = moveState::skipped;
        putRecord(record);
        removeMadeFolders(folderFd.get(), folder, components);
        throw TarnwickError("Could not move " + name + ". Check for a name conflict or permission change.");
    }
    syncFolders(folderFd.get(), current.get());
    record.state = moveState::filed;
    putRecord(record);
    return record.destination;
}

FileUrl Library::moveToTrash(const Entry& entry, const FileUrl& folder, const MoveOrder& order) {
    // The Trash takes the file from the folder opened here and found to hold the reviewed file, so a
    // folder swapped for a link after the check cannot send another folder's file to the Trash.
    const std::string name = entry.url.fileName();
    UniqueFd folderFd(::open(folder.path.c_str(), folderOpenFlags));
    if (!folderFd.valid()) throw TarnwickError("Reconnect the inbox folder.");
    auto held = stampAt(folderFd.get(), name);
    if (!held || *held != entry.stamp) throw TarnwickError(name + " changed. Refresh and review it again.");

    MoveRecord record = MoveRecord::make(entry, entry.url, moveState::pending, true);
    record.action = order.action;
    record.rule = order.rule;
    putRecord(record);
    announceJournalled(record.state);

    std::exception_ptr trashError;
    std::optional<FileUrl> location;
    try {
        location = callTrash(folderFd.get(), entry.url);
    } catch (...) {
        trashError = std::current_exception();
    }

    if (!trashError) {
        if (location) {
            record.destination = *location;
            record.state = moveState::trashed;
        } else {
            record.state = moveState::checkTrash;
        }
    } else {
        // A refused file that is still exactly what was reviewed never left; anything else may have.
        auto after = stampAt(folderFd.get(), name);
        record.state = after && *after == entry.stamp ? moveState::skipped : moveState::checkTrash;
    }
    putRecord(record);
    if (trashError) std::rethrow_exception(trashError);
    return record.destination;
}

}  // namespace tarnwick
