// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tarnwick::test {

namespace {
// Prints the failing step with strerror(errno), so it must be called right after the failing call,
// before anything else can change errno. std::abort ends the test binary at once, with no
// unwinding and no destructors.
[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "test fixture: %s: %s\n", what.c_str(), std::strerror(errno));
    std::abort();
}
}  // namespace

namespace {
// An empty TMPDIR is treated like an unset one, so "" gives "/tmp".
std::string defaultBase() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}
}  // namespace

TempDir::TempDir() : TempDir(defaultBase()) {}

// mkdtemp overwrites the six X's in place, so it needs a writable, NUL-terminated copy of the
// pattern, not the string's own buffer. It creates the folder with mode 0700, and path_ takes the
// name it filled in.
TempDir::TempDir(const std::string& base) {
    std::string pattern = base + "/tarnwick-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) die("mkdtemp");
    path_ = buffer.data();
}

// The error_code overloads keep the destructor from throwing. Any failure is ignored, which can
// leave the folder behind.
TempDir::~TempDir() {
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them writable so removal succeeds.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Symlinks are skipped so that chmod, which follows links, never touches a folder outside
        // this tree. A directory is made writable when the iterator first yields it, before the
        // iterator descends into it, so its own children can then be listed and removed.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0700);
    }
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

void writeFile(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) die("open " + path);
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) die("write " + path);
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    ::close(fd);
}

// A missing or unreadable file yields an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Uses lstat, so a dangling symlink counts as existing.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Makes only the last component of the path, and fails if that component already exists.
void makeDir(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) die("mkdir " + path);
}

// Sets the attribute on a symlink itself rather than on its target. Flags 0 create the attribute
// or replace an existing one.
void setXattr(const std::string& path, const std::string& name, std::string_view value) {
    if (::lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
        die("lsetxattr " + name + " on " + path);
}

struct ScopedHome::Saved {
    std::vector<std::pair<std::string, std::optional<std::string>>> vars;
};

ScopedHome::ScopedHome(const std::string& root) : saved_(std::make_unique<Saved>()) {
    // A sandbox's names for the desktop's folders would lead past this home.
    const std::pair<const char*, std::optional<std::string>> settings[] = {
        {"HOME", root},
        {"XDG_DATA_HOME", root + "/.local/share"},
        {"XDG_CONFIG_HOME", root + "/.config"},
        {"XDG_CACHE_HOME", root + "/.cache"},
        {"HOST_XDG_DATA_HOME", std::nullopt},
        {"HOST_XDG_CONFIG_HOME", std::nullopt},
    };
    // Each variable's previous value, or nullopt if it was unset, is saved before it is changed.
    // The destructor can then undo every change, including unsetting variables that did not exist
    // before.
    for (const auto& [name, value] : settings) {
        const char* old = std::getenv(name);
        saved_->vars.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
}

ScopedHome::~ScopedHome() {
    for (const auto& [name, value] : saved_->vars) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

}  // namespace tarnwick::test
