// SPDX-License-Identifier: GPL-3.0-or-later
// Moves the file system refuses (a permission change), for tests that need a filing to fail for
// some files and not others.
#pragma once

#include "library/test_seams.h"

#include <stdio.h>

#include <cerrno>
#include <set>
#include <string>

namespace tarnwick::test {

// The exclusive rename refuses to move the files of these names, for as long as the object lives.
class RefusedMoves {
public:
    explicit RefusedMoves(std::set<std::string> names) {
        refused() = std::move(names);
        testSeams::renameat2Call = [](int oldDir, const char* oldName, int newDir, const char* newName,
                                      unsigned flags) {
            if (refused().contains(oldName)) {
                errno = EACCES;
                return -1;
            }
            return ::renameat2(oldDir, oldName, newDir, newName, flags);
        };
    }
    ~RefusedMoves() { testSeams::renameat2Call = nullptr; }
    RefusedMoves(const RefusedMoves&) = delete;
    RefusedMoves& operator=(const RefusedMoves&) = delete;

private:
    static std::set<std::string>& refused() {
        static std::set<std::string> names;
        return names;
    }
};

}  // namespace tarnwick::test
