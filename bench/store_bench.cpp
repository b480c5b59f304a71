// SPDX-License-Identifier: GPL-3.0-or-later
// store-bench ENTRIES.json [LIBRARY-FOLDER]: how long the library takes to store a folder's list (as
// scan-bench --out writes it) into a new library, and to replace it there once more; and that what
// it reads back is what it was given. The library is made in a temporary folder and removed, or left
// in LIBRARY-FOLDER (library.sqlite, the list under the key /store-bench/folder) when one is given.
#include "library/library.h"
#include "records/record_json.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace tarnwick;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: store-bench ENTRIES.json [LIBRARY-FOLDER]\n");
        return 2;
    }
    std::vector<Entry> entries;
    {
        std::ifstream in(argv[1], std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        entries = decodeEntries(text.str());
    }
    const bool kept = argc > 2;
    const std::filesystem::path folder =
        kept ? std::filesystem::path(argv[2])
             : std::filesystem::temp_directory_path() / ("store-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const FileUrl listed = FileUrl::fromPath("/store-bench/folder");
    {
        Library library(FileUrl::fromPath((folder / "library.sqlite").string()));
        for (const char* name : {"new", "replaced"}) {
            const auto start = std::chrono::steady_clock::now();
            library.putEntries(listed, entries);
            std::printf("%s %.3f s\n", name, secondsSince(start));
        }
        const bool same = library.entries(listed) == entries;
        std::printf("read back %s\n", same ? "equal" : "DIFFERENT");
        if (!same) return 1;
    }
    if (!kept) std::filesystem::remove_all(folder);
    return 0;
}
