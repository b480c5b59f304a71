// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/trash.h"

#include "library/exclusive_rename.h"
#include "library/library_text.h"
#include "library/test_seams.h"
#include "records/host_folders.h"
#include "scanner/read_stamp.h"
#include "scanner/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace tarnwick {

namespace {

// Enough for any real collision run; a bound keeps a broken trash from spinning forever.
constexpr int maxNameAttempts = 10000;

using Fd = UniqueFd;

[[noreturn]] void fail(int error, const std::string& name) {
    throw std::system_error(
        error, std::generic_category(),
        libraryText(QT_TRANSLATE_NOOP("Library", "Could not move %1 to the Trash"), name));
}

std::string parentOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

std::optional<dev_t> deviceOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return st.st_dev;
}

// The device a folder is on, or would be on once created: that of its nearest existing ancestor.
std::optional<dev_t> deviceWhereCreated(std::string path) {
    for (;;) {
        if (auto device = deviceOf(path)) return device;
        if ((errno != ENOENT && errno != ENOTDIR) || path == "/") return std::nullopt;
        path = parentOf(path);
    }
}

// The Trash the user's file manager shows, also when this process runs in a sandbox.
std::optional<std::string> homeTrashPath() {
    const std::string data = hostDataHome();
    if (data.empty()) return std::nullopt;
    return (data == "/" ? std::string() : data) + "/Trash";
}

// mkdir -p with private permissions for whatever has to be created; 0 or the errno value.
int makeFolders(const std::string& path) {
    std::size_t at = 1;
    for (;;) {
        std::size_t slash = path.find('/', at);
        std::string prefix = path.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// The highest folder above `dir` that is still on `device`: the volume's top directory.
std::string topDirectory(std::string dir, dev_t device) {
    while (dir != "/") {
        std::string parent = parentOf(dir);
        auto parentDevice = deviceOf(parent);
        if (!parentDevice || *parentDevice != device) break;
        dir = parent;
    }
    return dir;
}

// A folder opened without following a link in its last step, and what it is.
struct OpenedFolder {
    Fd fd;
    struct stat status {};
};

std::unique_ptr<OpenedFolder> openFolder(int dirFd, const std::string& path) {
    auto folder = std::make_unique<OpenedFolder>();
    folder->fd = Fd(::openat(dirFd, path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder->fd.valid() || ::fstat(folder->fd.get(), &folder->status) != 0) return nullptr;
    return folder;
}

// A volume's trash holds what a user threw away: it must be theirs and closed to everyone else, or
// another user could read, replace or remove it.
bool isPrivateFolder(const struct stat& status) {
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

// The trash of the volume whose top directory is `topdir`: $topdir/.Trash/$uid when an administrator
// made $topdir/.Trash a real sticky folder, else $topdir/.Trash-$uid. Each is made when missing and used
// only when it is a real folder of this user, closed to others; otherwise nothing is trashed there.
// With `create` false nothing is made, and a missing trash gives nothing.
std::optional<std::string> topdirTrash(const std::string& topdir, const std::string& name, bool create) {
    const std::string base = topdir == "/" ? "" : topdir;
    const std::string uid = std::to_string(::getuid());
    const std::string shared = base + "/.Trash";
    if (auto sharedFolder = openFolder(AT_FDCWD, shared);
        sharedFolder && (sharedFolder->status.st_mode & S_ISVTX)) {
        if (create) ::mkdirat(sharedFolder->fd.get(), uid.c_str(), 0700);
        if (auto mine = openFolder(sharedFolder->fd.get(), uid); mine && isPrivateFolder(mine->status))
            return shared + "/" + uid;
    }
    const std::string own = base + "/.Trash-" + uid;
    if (create && ::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) fail(errno, name);
    auto folder = openFolder(AT_FDCWD, own);
    if (!folder) {
        if (!create) return std::nullopt;
        fail(errno == ELOOP ? ENOTDIR : errno, name);
    }
    if (!isPrivateFolder(folder->status)) {
        if (!create) return std::nullopt;
        throw std::system_error(EACCES, std::generic_category(),
                                libraryText(QT_TRANSLATE_NOOP("Library",
                                                              "Could not move %1 to the Trash because %2 "
                                                              "is not a private trash folder of this user"),
                                            name, own));
    }
    return own;
}

int openSubfolder(int dirFd, const char* component) {
    if (::mkdirat(dirFd, component, 0700) != 0 && errno != EEXIST) return -1;
    return ::openat(dirFd, component, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The longest name a trash entry can have: its info file appends ".trashinfo" and must still fit.
constexpr std::size_t maxEntryName = NAME_MAX - (sizeof ".trashinfo" - 1);

// At most `bytes` bytes of `text`, not ending inside a UTF-8 sequence.
std::string prefixOf(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// The name of the trash entry: the file's own name, numbered when taken, and shortened when it would
// not fit beside its info file. The info file keeps the original path, so nothing is lost.
std::string candidateName(const std::string& name, int attempt) {
    std::string base = name;
    std::string extension;
    // Keep the extension last so file managers still show the right type.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot != 0) {
        base = name.substr(0, dot);
        extension = name.substr(dot);
    }
    const std::string number = attempt == 1 ? "" : "." + std::to_string(attempt);
    // An extension too long to keep whole is cut with the rest of the name.
    if (extension.size() + number.size() >= maxEntryName / 2) {
        base = name;
        extension.clear();
    }
    return prefixOf(base, maxEntryName - number.size() - extension.size()) + number + extension;
}

std::string deletionDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::optional<std::string> infoPathFor(const FileUrl& inTrash) {
    FileUrl files = inTrash.parent();
    if (files.fileName() != "files") return std::nullopt;
    return files.parent().appending("info").appending(inTrash.fileName() + ".trashinfo").path;
}

}  // namespace

std::string trashInfoEncoded(std::string_view path) {
    return percentEncoded(path, "/");
}

namespace {

// The real path of an open folder, as the kernel knows it.
std::optional<std::string> pathOfOpenFolder(int dirFd) {
    char link[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(dirFd);
    const ssize_t size = ::readlink(self.c_str(), link, sizeof link);
    if (size <= 0 || static_cast<std::size_t>(size) >= sizeof link || link[0] != '/') return std::nullopt;
    return std::string(link, static_cast<std::size_t>(size));
}

// Where a file trashed from the folder open as `folderFd` goes, and the path its info file records.
struct TrashPlace {
    std::string folder;
    std::string recordedPath;
};

// The trash for a file on `device`: the home trash when it is on the home volume, else its volume's
// own. With `create` the trash is made when missing and any problem throws; without, nothing is made
// and a missing or unusable trash gives nothing.
std::optional<TrashPlace> trashPlaceFor(int folderFd, const FileUrl& file, dev_t device, bool create) {
    const std::string name = file.fileName();
    auto home = homeTrashPath();
    auto homeDevice = home ? deviceWhereCreated(*home) : std::nullopt;
    if (homeDevice && *homeDevice == device) {
        if (create) {
            if (int error = makeFolders(*home)) fail(error, name);
        }
        return TrashPlace{*home, file.path};
    }
    auto parent = pathOfOpenFolder(folderFd);
    if (!parent) {
        if (!create) return std::nullopt;
        fail(errno ? errno : ENOENT, name);
    }
    const std::string topdir = topDirectory(*parent, device);
    auto folder = topdirTrash(topdir, name, create);
    if (!folder) return std::nullopt;
    // A volume's own trash records paths relative to the volume's top directory.
    std::string below = *parent == topdir ? "" : parent->substr(topdir == "/" ? 1 : topdir.size() + 1) + "/";
    return TrashPlace{*folder, below + name};
}

int openFolderOf(const FileUrl& file) {
    return ::open(file.parent().path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::optional<std::string> readSmallFile(int dirFd, const char* name) {
    Fd fd(::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > 64 * 1024) return std::nullopt;  // no info file of ours is this large
    }
}

}  // namespace

FileUrl trashFile(int folderFd, const FileUrl& file) {
    const std::string name = file.fileName();
    struct stat st;
    if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno, name);
    const TrashPlace place = *trashPlaceFor(folderFd, file, st.st_dev, true);

    Fd dir(::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) fail(errno, name);
    Fd files(openSubfolder(dir.get(), "files"));
    if (!files.valid()) fail(errno, name);
    Fd info(openSubfolder(dir.get(), "info"));
    if (!info.valid()) fail(errno, name);

    const std::string text = "[Trash Info]\nPath=" + trashInfoEncoded(place.recordedPath) +
                             "\nDeletionDate=" + deletionDate() + "\n";
    for (int attempt = 1; attempt <= maxNameAttempts; ++attempt) {
        const std::string candidate = candidateName(name, attempt);
        const std::string infoName = candidate + ".trashinfo";
        {
            Fd infoFile(
                ::openat(info.get(), infoName.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
            if (!infoFile.valid()) {
                if (errno == EEXIST) continue;
                fail(errno, name);
            }
            if (!writeAll(infoFile.get(), text)) {
                int error = errno;
                ::unlinkat(info.get(), infoName.c_str(), 0);
                fail(error, name);
            }
        }
        if (testSeams::afterTrashInfo) testSeams::afterTrashInfo();
        // Within one volume only: EXDEV is a failure that leaves the file where it is. The file is
        // taken from the folder that was opened and checked, whatever its path names by now.
        int error = exclusiveRename(folderFd, name.c_str(), files.get(), candidate.c_str());
        if (error == 0) {
            syncFolders(folderFd, files.get());
            return FileUrl::fromPath(place.folder + "/files/" + candidate);
        }
        // A failed move never leaves an entry that file managers would list with nothing behind it.
        ::unlinkat(info.get(), infoName.c_str(), 0);
        if (error != EEXIST) fail(error, name);
    }
    fail(EEXIST, name);
}

FileUrl trashFile(const FileUrl& file) {
    Fd folder(openFolderOf(file));
    if (!folder.valid()) fail(errno, file.fileName());
    return trashFile(folder.get(), file);
}

int putBackFromTrash(const FileUrl& inTrash, const FileUrl& original, const std::optional<Stamp>& expected) {
    Fd from(::open(inTrash.parent().path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!from.valid()) return errno;
    Fd to(::open(original.parent().path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!to.valid()) return errno;
    const std::string fromName = inTrash.fileName();
    const std::string toName = original.fileName();
    const int error =
        expected ? exclusiveRenameOf(*expected, from.get(), fromName.c_str(), to.get(), toName.c_str())
                 : exclusiveRename(from.get(), fromName.c_str(), to.get(), toName.c_str());
    if (error != 0) return error;
    syncFolders(from.get(), to.get());
    // Last, so that a crash before this point still leaves a complete trash entry.
    if (auto infoPath = infoPathFor(inTrash)) ::unlink(infoPath->c_str());
    return 0;
}

void removeOrphanTrashInfo(const FileUrl& inTrash) {
    auto infoPath = infoPathFor(inTrash);
    if (!infoPath) return;
    struct stat st;
    if (::lstat(inTrash.path.c_str(), &st) == 0 || errno != ENOENT) return;
    ::unlink(infoPath->c_str());
}

namespace {

// The trash a file of the folder `file` names would go to, opened, without making anything.
struct OpenTrash {
    TrashPlace place;
    Fd info;
    Fd files;
};

// `device` is the file's; without one, its folder's (the file was in it, so on the same volume).
std::optional<OpenTrash> openTrashFor(const FileUrl& file, std::optional<dev_t> device) {
    Fd folder(openFolderOf(file));
    struct stat st;
    if (!folder.valid() || ::fstat(folder.get(), &st) != 0) return std::nullopt;
    if (!device) device = st.st_dev;
    auto place = trashPlaceFor(folder.get(), file, *device, false);
    if (!place) return std::nullopt;
    OpenTrash trash{std::move(*place), Fd(), Fd()};
    trash.info = Fd(::open((trash.place.folder + "/info").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    trash.files = Fd(::open((trash.place.folder + "/files").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!trash.info.valid() || !trash.files.valid()) return std::nullopt;
    return trash;
}

// Calls `each` with the entry name of every info file that records `trash`'s path as its origin.
template <class Each>
void forEachEntryFrom(const OpenTrash& trash, Each each) {
    DIR* listing = ::fdopendir(::dup(trash.info.get()));
    if (!listing) return;
    const std::string wanted = "\nPath=" + trashInfoEncoded(trash.place.recordedPath) + "\n";
    constexpr std::string_view suffix = ".trashinfo";
    while (const dirent* item = ::readdir(listing)) {
        const std::string_view infoName = item->d_name;
        if (infoName.size() <= suffix.size() || !infoName.ends_with(suffix)) continue;
        auto text = readSmallFile(trash.info.get(), item->d_name);
        if (text && text->find(wanted) != std::string::npos)
            each(std::string(infoName.substr(0, infoName.size() - suffix.size())));
    }
    ::closedir(listing);
}

}  // namespace

void removeOrphanTrashInfoFor(const FileUrl& file) {
    Fd folder(openFolderOf(file));
    struct stat st;
    if (!folder.valid() || ::fstatat(folder.get(), file.fileName().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    auto trash = openTrashFor(file, st.st_dev);
    if (!trash) return;
    std::vector<std::string> orphans;
    forEachEntryFrom(*trash, [&](const std::string& entry) {
        // Only an info file without its entry is an orphan; a complete entry is the user's.
        if (::fstatat(trash->files.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            orphans.push_back(entry + ".trashinfo");
    });
    for (const std::string& orphan : orphans) ::unlinkat(trash->info.get(), orphan.c_str(), 0);
}

std::optional<FileUrl> findTrashed(const FileUrl& file, const Stamp& stamp) {
    auto trash = openTrashFor(file, std::nullopt);
    if (!trash) return std::nullopt;
    std::optional<FileUrl> found;
    forEachEntryFrom(*trash, [&](const std::string& entry) {
        if (found) return;
        const auto held = readStampAt(trash->files.get(), entry.c_str());
        if (held && held->identityMatches(stamp))
            found = FileUrl::fromPath(trash->place.folder + "/files/" + entry);
    });
    return found;
}

bool goneFromTrash(const FileUrl& inTrash, const Stamp& stamp) {
    if (!infoPathFor(inTrash)) return false;
    Fd files(::open(inTrash.parent().path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A trash that cannot be reached now (a volume not mounted) says nothing about its contents.
    if (!files.valid()) return false;
    const std::string name = inTrash.fileName();
    struct stat st;
    if (::fstatat(files.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    const auto held = readStampAt(files.get(), name.c_str());
    return !held || !held->identityMatches(stamp);
}

}  // namespace tarnwick
