// SPDX-License-Identifier: GPL-3.0-or-later
// Transparent huge pages for the process's heaps: asked for once, at the very start of main().
#pragma once

namespace tarnwick {

// A large folder's scan or cached list is millions of small allocations made at once, and on many
// machines (virtual ones above all) a page fault for each fresh 4 KiB page is most of what that
// costs. glibc hands its heaps to the kernel as transparent huge pages when asked, but reads that
// wish only from the environment as a program starts: so this starts the program once more, with
// the same arguments and the setting added. It returns only when that was not done: the setting is
// there already (or the user chose otherwise), or the program could not be started again.
void startWithHugePages(char** argv);

}  // namespace tarnwick
