// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/application.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A large folder's list is millions of small allocations made at once, and on many machines (virtual
// ones above all) a page fault per fresh 4 KiB page is what a relaunch spends most of its time on.
// glibc hands its heaps to the kernel as transparent huge pages when asked, but only through the
// environment it reads as the program starts: so the program starts itself once more with it set.
void startWithHugePages(char** argv) {
    constexpr std::string_view tunable = "glibc.malloc.hugetlb=1";
    const char* current = std::getenv("GLIBC_TUNABLES");
    // Set already, or given otherwise by whoever started us: left as it is.
    if (current && std::string_view(current).find("glibc.malloc.hugetlb") != std::string_view::npos) return;
    std::string wanted(tunable);
    if (current && *current) wanted = std::string(current) + ":" + wanted;
    // Started by its own file's name, so that the process keeps its name ("tarnwick", not "exe").
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) return;
    self.resize(static_cast<std::size_t>(length));
    if (::setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0) return;
    ::execv(self.c_str(), argv);
    // Not started again (no /proc, say): this process goes on as it is, without the setting, and
    // passes none on to what it starts.
    if (current) ::setenv("GLIBC_TUNABLES", current, 1);
    else ::unsetenv("GLIBC_TUNABLES");
}

}  // namespace

int main(int argc, char** argv) {
    startWithHugePages(argv);
    return tarnwick::runApplication(argc, argv);
}
