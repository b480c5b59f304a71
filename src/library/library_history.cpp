#include "library/exclusive_rename.h"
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
    if (record.state != moveState::pending && record.state != moveState::restoring) return false;
    const bool atSource = holdsItem(record.item.url, record.item.stamp);
    const bool atDestination = holdsItem(record.destination, record.item.stamp);

    if (record.isTrashMove() && record.state == moveState::pending) {
        // A pending Trash move still names the item's own place as its destination.
        record.state = atSource ? moveState::skipped : moveState::checkTrash;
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

void Library::restore(const RecordId& id, const FileUrl& folder) {
    auto rows = read<MoveRecord>(librarySql::oneMove, id.text());
    if (rows.empty() || !rows.front().isRestorable() || !belongsTo(rows.front(), folder))
        throw TarnwickError("This action cannot be restored in the current folder.");
    if (rows.front().isTrashMove())
        restoreFromTrash(std::move(rows.front()));
    else
        restoreFiled(std::move(rows.front()), folder);
}

void Library::restoreFromTrash(MoveRecord record) {
    if (!holdsItem(record.destination, record.item.stamp))
        throw TarnwickError(
            "Open the Trash in your file manager. If the file is still there, restore it from there.");
    record.state = moveState::restoring;
    putRecord(record);
    announceJournalled(record.state);

    if (const int error = putBackFromTrash(record.destination, record.item.url, record.item.stamp);
        error != 0) {
        record.state = moveState::trashed;
        putRecord(record);
        if (error == ESTALE)
            throw TarnwickError(
                "Open the Trash in your file manager. If the file is still there, restore it from there.");
        throw TarnwickError(
            "Restore this item from the Trash in your file manager. Resolve any name conflict first.");
    }
    record.state = moveState::restored;
    putRecord(record);
}

void Library::restoreFiled(MoveRecord record, const FileUrl& folder) {
    if (!holdsItem(record.destination, record.item.stamp))
        throw TarnwickError("This file moved or changed. Check its location in your file manager.");

    UniqueFd folderFd(::open(folder.path.c_str(), folderOpenFlags));
    if (!folderFd.valid()) throw TarnwickError("Reconnect the inbox folder.");

    std::vector<std::string> components;
    if (record.destination.parent().fileName() == "Tarnwick Archive")
        components = {"Tarnwick Archive"};
    else
        components = {"Filed", std::string(rawValue(record.item.kind))};

    UniqueFd current(::dup(folderFd.get()));
    if (!current.valid()) throw TarnwickError("Reconnect the inbox folder.");
    FileUrl expected = folder;
    for (const std::string& component : components) {
        current.reset(::openat(current.get(), component.c_str(), folderOpenFlags));
        if (!current.valid()) throw TarnwickError("The filing destination must be an accessible folder.");
        expected = expected.appending(component);
    }
    const std::string name = record.item.url.fileName();
    if (expected.appending(name).standardizedPath() != record.destination.standardizedPath())
        throw TarnwickError("Review the saved destination.");

    record.state = moveState::restoring;
    putRecord(record);
    announceJournalled(record.state);

    // Checked again on the descriptors the rename uses: the file may have been replaced since the check
    // above, and the journal must never call someone else's file restored.
    const int error =
        exclusiveRenameOf(record.item.stamp, current.get(), name.c_str(), folderFd.get(), name.c_str());
    if (error != 0) {
        record.state = moveState::filed;
        putRecord(record);
        if (error == ESTALE)
            throw TarnwickError("This file moved or changed. Check its location in your file manager.");
        throw TarnwickError(
            "Original location unavailable. Resolve any name conflict in your file manager before retrying.");
    }
    syncFolders(current.get(), folderFd.get());
    record.state = moveState::restored;
    putRecord(record);
}

void Library::clear(const FileUrl& folder) {
    const std::vector<MoveRecord> records = history(folder);
    remove(Table::cache, cacheKey(folder));
    remove(Table::samples, cacheKey(folder));
    for (const MoveRecord& record : records) remove(Table::moves, record.id.text());
}

}  // namespace tarnwick
