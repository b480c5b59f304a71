// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/huge_pages.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace tarnwick {

namespace {

// Set for the second start only: what GLIBC_TUNABLES was before, so that the programs this one
// starts (a file manager, a browser) inherit the user's environment, not this setting.
constexpr const char* tunablesBefore = "TARNWICK_GLIBC_TUNABLES_BEFORE";

void restore(const char* before) {
    if (before && *before) {
        ::setenv("GLIBC_TUNABLES", before, 1);
    } else {
        ::unsetenv("GLIBC_TUNABLES");
    }
}

}  // namespace

void startWithHugePages(char** argv) {
    if (const char* before = std::getenv(tunablesBefore)) {
        // The second start: glibc has read the setting by now.
        restore(before);
        ::unsetenv(tunablesBefore);
        return;
    }
    const char* current = std::getenv("GLIBC_TUNABLES");
    if (current && std::string_view(current).find("glibc.malloc.hugetlb") != std::string_view::npos) return;
    // Started by its own file's name, so that the process keeps its name ("tarnwick", not "exe").
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) return;
    self.resize(static_cast<std::size_t>(length));
    const std::string previous = current ? current : "";
    std::string wanted = "glibc.malloc.hugetlb=1";
    if (!previous.empty()) wanted = previous + ":" + wanted;
    if (::setenv(tunablesBefore, previous.c_str(), 1) != 0 || ::setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0) {
        ::unsetenv(tunablesBefore);
        restore(previous.c_str());
        return;
    }
    ::execv(self.c_str(), argv);
    // Not started again: this process goes on as it is, with the environment it was given.
    ::unsetenv(tunablesBefore);
    restore(previous.c_str());
}

}  // namespace tarnwick
