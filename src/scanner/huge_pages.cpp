// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/huge_pages.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace tarnwick {

void startWithHugePages(char** argv) {
    const char* current = std::getenv("GLIBC_TUNABLES");
    if (current && std::string_view(current).find("glibc.malloc.hugetlb") != std::string_view::npos) return;
    // Started by its own file's name, so that the process keeps its name ("tarnwick", not "exe").
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) return;
    self.resize(static_cast<std::size_t>(length));
    std::string wanted = "glibc.malloc.hugetlb=1";
    if (current && *current) wanted = std::string(current) + ":" + wanted;
    if (::setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0) return;
    ::execv(self.c_str(), argv);
    // Not started again: this process goes on as it is, and passes no setting on to what it starts.
    if (current) {
        ::setenv("GLIBC_TUNABLES", current, 1);
    } else {
        ::unsetenv("GLIBC_TUNABLES");
    }
}

}  // namespace tarnwick
