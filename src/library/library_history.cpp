// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/exclusive_rename.h"
#include "library/free_name.h"
#include "library/library.h"
#include "library/test_seams.h"
#include "library/trash.h"
#include "records/tarnwick_error.h"
#include "scanner/read_stamp.h"
#include "scanner/unique_fd.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tarnwick {

namespace {

constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool holdsItem(const FileUrl& place, const Stamp& stamp) {
    auto found = readStamp(place);
    return found && found->identityMatches(stamp);
}

void announceJournalled(std::string_view state) {
    if (testSeams::afterJournal) testSeams::afterJournal(state);
}

}  // namespace

bool Library::settle(MoveRecord& record) {
    if (record.isTrashMove() && record.state == moveState::trashed) {
        // Emptied from the Trash, or put back by a file manager: the Undo it offered cannot work.
        if (!goneFromTrash(record.destination, record.item.stamp)) return false;
        record.state = moveState::gone;
        return true;
    }
    if (record.isTrashMove() && record.state == moveState::checkTrash) {
        // A move cut short before its outcome was written, settled before the Trash was searched.
        if (!searchedTrash_.insert(record.id).second) return false;
        auto found = findTrashed(record.item.url, record.item.stamp);
        if (!found) return false;
        record.destination = *found;
        record.state = moveState::trashed;
        return true;
    }
    if (record.state != moveState::pending && record.state != moveState::restoring) return false;
    const bool atSource = holdsItem(record.restoredPlace(), record.item.stamp);
    const bool atDestination = holdsItem(record.destination, record.item.stamp);

    if (record.isTrashMove() && record.state == moveState::pending) {
        // A pending Trash move still names the item's own place as its destination: where the Trash
        // put it is found by the info file this application wrote and by the file itself.
        std::optional<FileUrl> found = atSource ? std::nullopt : findTrashed(record.item.url, record.item.stamp);
        if (found) record.destination = *found;
        record.state = atSource ? moveState::skipped : found ? moveState::trashed : moveState::checkTrash;
        searchedTrash_.insert(record.id);
    } else if (atSource && !atDestination) {
        record.state = record.state == moveState::restoring ? moveState::restored : moveState::skipped;
    } else if (!atSource && atDestination) {
        record.state = record.isTrashMove() ? moveState::trashed : moveState::filed;
    } else {
        record.state = moveState::needsReview;
    }
    // A put back cut short after its rename leaves the entry's info behind; file managers would go on
    // listing a file that is no longer in the Trash.
    if (record.isTrashMove() && record.state == moveState::restored)
        removeOrphanTrashInfo(record.destination);
    // Likewise a move to the Trash cut short after the info file was written and before the rename.
    if (record.isTrashMove() && record.state == moveState::skipped) removeOrphanTrashInfoFor(record.item.url);
    return true;
}

std::vector<MoveRecord> Library::history(const FileUrl& folder, std::vector<std::string>* newlyDamaged) {
    std::vector<MoveRecord> kept;
    for (MoveRecord& record : readDecodableMoves(newlyDamaged)) {
        if (belongsTo(record, folder)) kept.push_back(std::move(record));
    }
    for (MoveRecord& record : kept) {
        if (settle(record)) putSettled(record);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const MoveRecord& a, const MoveRecord& b) { return a.date > b.date; });
    return kept;
}

MoveRecord Library::restorableRecord(const RecordId& id, const FileUrl& folder) {
    auto rows = read<MoveRecord>(librarySql::oneMove, id.text());
    if (rows.empty() || !rows.front().isRestorable() || !belongsTo(rows.front(), folder))
        throw TarnwickError("This action cannot be restored in the current folder.");
    return std::move(rows.front());
}

FileUrl Library::restore(const RecordId& id, const FileUrl& folder, bool underFreeName) {
    MoveRecord record = restorableRecord(id, folder);
    if (record.isTrashMove()) return restoreFromTrash(std::move(record), underFreeName);
    return restoreFiled(std::move(record), folder, underFreeName);
}

std::optional<std::string> Library::freeRestoreName(const RecordId& id, const FileUrl& folder) {
    auto rows = read<MoveRecord>(librarySql::oneMove, id.text());
    if (rows.empty() || !rows.front().isRestorable() || !belongsTo(rows.front(), folder)) return std::nullopt;
    UniqueFd folderFd(::open(folder.path.c_str(), folderOpenFlags));
    if (!folderFd.valid()) return std::nullopt;
    const std::string name = rows.front().item.url.fileName();
    auto free = nextFreeName(folderFd.get(), name);
    if (!free || *free == name) return std::nullopt;
    return free;
}

Library::ActionRestore Library::restoreAction(const RecordId& action, const FileUrl& folder) {
    ActionRestore outcome;
    for (const MoveRecord& record : history(folder)) {
        if (record.action != action || !record.isRestorable()) continue;
        try {
            restore(record.id, folder);
            ++outcome.restored;
        } catch (const TarnwickError& error) {
            outcome.refusals.push_back({record.item.url, error.message});
        }
    }
    return outcome;
}

namespace {

// Renames the file under its own name in the folder, or under the first free numbered form of it,
// journalling each name before the rename that may take it; gives the name taken or the error.
template <class Rename, class Journal>
FreeNameResult renameBack(MoveRecord& record, int folderFd, bool underFreeName, Rename rename,
                          Journal journal) {
    const std::string name = record.item.url.fileName();
    if (!underFreeName) {
        const int error = rename(name);
        return {error, error == 0 ? name : std::string()};
    }
    return renameToFreeName(folderFd, name, [&](const std::string& candidate) {
        const FileUrl place = record.item.url.parent().appending(candidate);
        if (record.restoredPlace() != place) {
            record.restoredAs = candidate == name ? std::nullopt : std::optional(place);
            journal();
        }
        return rename(candidate);
    });
}

}  // namespace

FileUrl Library::restoreFromTrash(MoveRecord record, bool underFreeName) {
    if (!holdsItem(record.destination, record.item.stamp))
        throw TarnwickError(
            "Open the Trash in your file manager. If the file is still there, restore it from there.");
    // Only a free name needs the folder open: to see which names are taken.
    UniqueFd folderFd(underFreeName ? ::open(record.item.url.parent().path.c_str(), folderOpenFlags) : -1);
    if (underFreeName && !folderFd.valid()) throw TarnwickError("Reconnect the inbox folder.");
    record.state = moveState::restoring;
    record.restoredAs.reset();
    putRecord(record);
    announceJournalled(record.state);

    const auto taken = renameBack(
        record, folderFd.get(), underFreeName,
        [&](const std::string& name) {
            return putBackFromTrash(record.destination, record.item.url.parent().appending(name),
                                    record.item.stamp);
        },
        [&] { putRecord(record); });
    if (taken.error != 0) {
        record.state = moveState::trashed;
        record.restoredAs.reset();
        putRecord(record);
        if (taken.error == ESTALE)
            throw TarnwickError(
                "Open the Trash in your file manager. If the file is still there, restore it from there.");
        throw TarnwickError(
            "Restore this item from the Trash in your file manager. Resolve any name conflict first.");
    }
    record.state = moveState::restored;
    putRecord(record);
    return record.restoredPlace();
}

FileUrl Library::restoreFiled(MoveRecord record, const FileUrl& folder, bool underFreeName) {
    if (!holdsItem(record.destination, record.item.stamp))
        throw TarnwickError("This file moved or changed. Check its location in your file manager.");

    UniqueFd folderFd(::open(folder.path.c_str(), folderOpenFlags));
    if (!folderFd.valid()) throw TarnwickError("Reconnect the inbox folder.");

    std::vector<std::string> components;
    if (record.destination.parent().fileName() == "Tarnwick Archive") {
        components = {"Tarnwick Archive"};
    } else if (record.rule && !record.isTrashMove()) {
        // A tidy rule may file into a folder of the user's naming: the record's own folder, as long as
        // it lies below the connected folder.
        const std::string base = folder.standardizedPath() + '/';
        const std::string parent = record.destination.parent().standardizedPath();
        auto steps = parent.starts_with(base) ? subfolderComponents(std::string_view(parent).substr(base.size()))
                                              : std::nullopt;
        if (!steps) throw TarnwickError("Review the saved destination.");
        components = std::move(*steps);
    } else {
        components = {"Filed", std::string(rawValue(record.item.kind))};
    }

    UniqueFd current(::dup(folderFd.get()));
    if (!current.valid()) throw TarnwickError("Reconnect the inbox folder.");
    FileUrl expected = folder;
    for (const std::string& component : components) {
        current.reset(::openat(current.get(), component.c_str(), folderOpenFlags));
        if (!current.valid()) throw TarnwickError("The filing destination must be an accessible folder.");
        expected = expected.appending(component);
    }
    // The file may sit under a numbered name that a taken name gave it; only its folder is fixed.
    const std::string placed = record.destination.fileName();
    if (placed.empty() || placed == "." || placed == ".." ||
        expected.appending(placed).standardizedPath() != record.destination.standardizedPath())
        throw TarnwickError("Review the saved destination.");

    record.state = moveState::restoring;
    record.restoredAs.reset();
    putRecord(record);
    announceJournalled(record.state);

    // Checked again on the descriptors the rename uses: the file may have been replaced since the check
    // above, and the journal must never call someone else's file restored.
    const auto taken = renameBack(
        record, folderFd.get(), underFreeName,
        [&](const std::string& name) {
            return exclusiveRenameOf(record.item.stamp, current.get(), placed.c_str(), folderFd.get(),
                                     name.c_str());
        },
        [&] { putRecord(record); });
    if (taken.error != 0) {
        record.state = moveState::filed;
        record.restoredAs.reset();
        putRecord(record);
        if (taken.error == ESTALE)
            throw TarnwickError("This file moved or changed. Check its location in your file manager.");
        throw TarnwickError(
            "Original location unavailable. Resolve any name conflict in your file manager before retrying.");
    }
    syncFolders(current.get(), folderFd.get());
    record.state = moveState::restored;
    putRecord(record);
    removeMadeFolders(folderFd.get(), folder, components);
    return record.restoredPlace();
}

void Library::clear(const FileUrl& folder) {
    const std::vector<MoveRecord> records = history(folder);
    remove(Table::cache, cacheKey(folder));
    remove(Table::samples, cacheKey(folder));
    remove(Table::rules, cacheKey(folder));
    for (const MoveRecord& record : records) remove(Table::moves, record.id.text());
    forgetMadeFolders(folder);
}

}  // namespace tarnwick
