// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/exclusive_rename.h"
#include "library/test_seams.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <cerrno>

namespace tarnwick::test {
namespace {

int refuseTheFlag(int, const char*, int, const char*, unsigned) {
    errno = EINVAL;
    return -1;
}

class ExclusiveRenameTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) testSeams::renameat2Call = &refuseTheFlag;
    }
    void TearDown() override { testSeams::renameat2Call = nullptr; }
    TempDir temp;
};

// Both the no-replace rename and the link-and-unlink path a file system without the flag takes.
TEST_P(ExclusiveRenameTest, MovesToAFreeNameAndNeverReplaces) {
    writeFile(temp / "a", "A");
    EXPECT_EQ(exclusiveRename(AT_FDCWD, (temp / "a").c_str(), AT_FDCWD, (temp / "b").c_str()), 0);
    EXPECT_FALSE(exists(temp / "a"));
    EXPECT_EQ(readFile(temp / "b"), "A");

    writeFile(temp / "c", "C");
    EXPECT_EQ(exclusiveRename(AT_FDCWD, (temp / "c").c_str(), AT_FDCWD, (temp / "b").c_str()), EEXIST);
    EXPECT_EQ(readFile(temp / "b"), "A");
    EXPECT_EQ(readFile(temp / "c"), "C");

    EXPECT_EQ(exclusiveRename(AT_FDCWD, (temp / "missing").c_str(), AT_FDCWD, (temp / "d").c_str()), ENOENT);
}

// Between the link and the unlink a browser renames a finished download onto the old name: it stays,
// and the file that was moved is at its new name.
TEST(ExclusiveRenameFallback, AFileRenamedOntoTheOldNameMeanwhileStays) {
    TempDir temp;
    testSeams::renameat2Call = &refuseTheFlag;
    writeFile(temp / "a.zip", "moved");
    writeFile(temp / "a.zip.part", "download");
    testSeams::afterLink = [&] { ::rename((temp / "a.zip.part").c_str(), (temp / "a.zip").c_str()); };
    const int result =
        exclusiveRename(AT_FDCWD, (temp / "a.zip").c_str(), AT_FDCWD, (temp / "b.zip").c_str());
    testSeams::afterLink = nullptr;
    testSeams::renameat2Call = nullptr;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readFile(temp / "a.zip"), "download");
    EXPECT_EQ(readFile(temp / "b.zip"), "moved");
}

INSTANTIATE_TEST_SUITE_P(NativeAndFallback, ExclusiveRenameTest, ::testing::Bool());

}  // namespace
}  // namespace tarnwick::test
