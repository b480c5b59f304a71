#include "library/trash.h"

#include "library/exclusive_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <system_error>

namespace tarnwick {

namespace {

// Enough for any real collision run; a bound keeps a broken trash from spinning forever.
constexpr int maxNameAttempts = 10000;

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

[[noreturn]] void fail(int error, const std::string& name) {
    throw std::system_error(error, std::generic_category(), "Could not move " + name + " to the Trash");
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

std::optional<std::string> homeTrashPath() {
    auto trimmed = [](std::string path) {
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return path;
    };
    // The base directory rules ignore a relative XDG_DATA_HOME.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return trimmed(data) + "/Trash";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return trimmed(home) + "/.local/share/Trash";
    return std::nullopt;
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

bool isRealFolder(const std::string& path, bool needSticky) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return !needSticky || (st.st_mode & S_ISVTX);
}

std::string topdirTrash(const std::string& topdir, const std::string& name) {
    const std::string base = topdir == "/" ? "" : topdir;
    const std::string uid = std::to_string(::getuid());
    // An administrator's shared trash counts only when it is a real sticky folder, never a link.
    const std::string shared = base + "/.Trash";
    if (isRealFolder(shared, true)) {
        const std::string mine = shared + "/" + uid;
        if (::mkdir(mine.c_str(), 0700) == 0 || errno == EEXIST) {
            if (isRealFolder(mine, false)) return mine;
        }
    }
    const std::string own = base + "/.Trash-" + uid;
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) fail(errno, name);
    if (!isRealFolder(own, false)) fail(ENOTDIR, name);
    return own;
}

int openSubfolder(int dirFd, const char* component) {
    if (::mkdirat(dirFd, component, 0700) != 0 && errno != EEXIST) return -1;
    return ::openat(dirFd, component, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::string candidateName(const std::string& name, int attempt) {
    if (attempt == 1) return name;
    // Keep the extension last so file managers still show the right type.
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return name + "." + std::to_string(attempt);
    return name.substr(0, dot) + "." + std::to_string(attempt) + name.substr(dot);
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

FileUrl trashFile(const FileUrl& file) {
    const std::string name = file.fileName();
    struct stat st;
    if (::lstat(file.path.c_str(), &st) != 0) fail(errno, name);

    std::string trashDir;
    std::string originalPath;  // as the info file records it
    auto home = homeTrashPath();
    auto homeDevice = home ? deviceWhereCreated(*home) : std::nullopt;
    if (homeDevice && *homeDevice == st.st_dev) {
        if (int error = makeFolders(*home)) fail(error, name);
        trashDir = *home;
        originalPath = file.path;
    } else {
        char* real = ::realpath(file.parent().path.c_str(), nullptr);
        if (!real) fail(errno, name);
        std::string parent(real);
        std::free(real);
        const std::string topdir = topDirectory(parent, st.st_dev);
        trashDir = topdirTrash(topdir, name);
        // A volume's own trash records paths relative to the volume's top directory.
        std::string below =
            parent == topdir ? "" : parent.substr(topdir == "/" ? 1 : topdir.size() + 1) + "/";
        originalPath = below + name;
    }

    Fd dir(::open(trashDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) fail(errno, name);
    Fd files(openSubfolder(dir.get(), "files"));
    if (!files.valid()) fail(errno, name);
    Fd info(openSubfolder(dir.get(), "info"));
    if (!info.valid()) fail(errno, name);

    const std::string text =
        "[Trash Info]\nPath=" + trashInfoEncoded(originalPath) + "\nDeletionDate=" + deletionDate() + "\n";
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
        // Within one volume only: EXDEV is a failure that leaves the file where it is.
        int error = exclusiveRename(AT_FDCWD, file.path.c_str(), files.get(), candidate.c_str());
        if (error == 0) return FileUrl::fromPath(trashDir + "/files/" + candidate);
        ::unlinkat(info.get(), infoName.c_str(), 0);
        if (error != EEXIST) fail(error, name);
    }
    fail(EEXIST, name);
}

int putBackFromTrash(const FileUrl& inTrash, const FileUrl& original) {
    int error = exclusiveRename(AT_FDCWD, inTrash.path.c_str(), AT_FDCWD, original.path.c_str());
    if (error != 0) return error;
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

}  // namespace tarnwick
