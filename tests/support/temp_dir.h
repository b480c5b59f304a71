// SPDX-License-Identifier: GPL-3.0-or-later
// Fixtures shared by the test suites: a private temporary folder and small file helpers.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tarnwick::test {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    // The same under `base`, e.g. "/dev/shm" for a tmpfs whatever file system holds $TMPDIR.
    explicit TempDir(const std::string& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string operator/(std::string_view name) const;

private:
    std::string path_;
};

// Writes bytes to a new or existing file (truncating); aborts the test binary on failure.
void writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);
bool exists(const std::string& path);  // lstat succeeds
void makeDir(const std::string& path);
void setXattr(const std::string& path, const std::string& name, std::string_view value);

// Points HOME and the XDG folders at `root` for the life of the object, restoring them afterwards.
class ScopedHome {
public:
    explicit ScopedHome(const std::string& root);
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace tarnwick::test
