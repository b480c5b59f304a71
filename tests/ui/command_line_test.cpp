// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_line.h"
#include "support/temp_dir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

namespace tarnwick {
namespace {

// Puts a program name in front of the arguments, as a real launch passes it, and pins the version
// to 1.2.3 so the version text can be compared exactly.
CommandLine parse(const QStringList& arguments) {
    return parseCommandLine(QStringList{QStringLiteral("tarnwick")} + arguments, QStringLiteral("1.2.3"));
}

// Help takes precedence over what follows it: "--bogus" after "-h" still gives a print with status
// 0 rather than a refusal.
TEST(CommandLine, HelpAndVersionPrintAndSucceed) {
    for (const char* option : {"-h", "--help"}) {
        const CommandLine command = parse({QString::fromLatin1(option), QStringLiteral("--bogus")});
        EXPECT_EQ(command.action, CommandLine::Action::print) << option;
        EXPECT_TRUE(command.text.startsWith(QStringLiteral("Usage: tarnwick [options] [folder]\n")));
        EXPECT_EQ(command.status, 0);
    }
    // All three spellings, the upper- and lower-case v among them, must give the same single line
    // of name and version.
    for (const char* option : {"-V", "-v", "--version"}) {
        const CommandLine command = parse({QString::fromLatin1(option)});
        EXPECT_EQ(command.action, CommandLine::Action::print) << option;
        EXPECT_EQ(command.text, QStringLiteral("Tarnwick 1.2.3\n"));
    }
}

// Each row pairs the arguments with the one error line expected first in the text; the usage
// follows it after a newline, and every row ends with status 2.
TEST(CommandLine, WhatItDoesNotUnderstandIsRefusedWithOneLineAndTheUsage) {
    const struct {
        QStringList arguments;
        QString line;
    } rows[] = {
        {{QStringLiteral("--bogus")}, QStringLiteral("tarnwick: unknown option '--bogus'")},
        {{QStringLiteral("-x"), QStringLiteral("Downloads")},
         QStringLiteral("tarnwick: unknown option '-x'")},
        {{QStringLiteral("one"), QStringLiteral("two")},
         QStringLiteral("tarnwick: one folder at most, not 2")},
        {{QStringLiteral("-style")}, QStringLiteral("tarnwick: option '-style' needs a value")},
    };
    for (const auto& row : rows) {
        const CommandLine command = parse(row.arguments);
        EXPECT_EQ(command.action, CommandLine::Action::refuse) << row.line.toStdString();
        EXPECT_EQ(command.status, 2);
        // section with 0, 0 keeps only what comes before the first newline, so just the error line
        // is compared and the usage after it is checked separately.
        EXPECT_EQ(command.text.section(QLatin1Char('\n'), 0, 0), row.line);
        EXPECT_TRUE(command.text.contains(QStringLiteral("\nUsage: tarnwick [options] [folder]\n")));
    }
}

TEST(CommandLine, AFolderIsMadeAbsoluteAndTheToolkitsOptionsPassThrough) {
    const QString here = QDir::currentPath();
    // An empty folder means none was given. A trailing slash is dropped, and a relative path is
    // joined to the current directory. "--" ends the options, so "-odd name" is taken as a folder.
    // Single-dash toolkit options such as -platform with its value, -reverse and -session=1234
    // pass through without a refusal, wherever they stand.
    const struct {
        QStringList arguments;
        QString folder;
    } rows[] = {
        {{}, QString()},
        {{QStringLiteral("/home/me/Downloads/")}, QStringLiteral("/home/me/Downloads")},
        {{QStringLiteral("some dir/inner")}, here + QStringLiteral("/some dir/inner")},
        {{QStringLiteral("--"), QStringLiteral("-odd name")}, here + QStringLiteral("/-odd name")},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("/tmp/x"),
          QStringLiteral("-reverse")},
         QStringLiteral("/tmp/x")},
        {{QStringLiteral("-session=1234"), QStringLiteral("/tmp/x")}, QStringLiteral("/tmp/x")},
    };
    for (const auto& row : rows) {
        const CommandLine command = parse(row.arguments);
        EXPECT_EQ(command.action, CommandLine::Action::run) << row.arguments.join(' ').toStdString();
        EXPECT_EQ(command.folder, row.folder);
    }
}

// Builds a real folder, a plain file and a symlink to the folder. folderRefusal gives nullopt for
// a usable folder and otherwise the system's own error text. A path below a missing folder reports
// the missing part.
TEST(CommandLine, AFolderThatCannotBeConnectedIsRefusedInTheSystemsWords) {
    test::TempDir root;
    test::makeDir(root / "folder");
    test::writeFile(root / "file", "x");
    // symlink returns 0 on success; asserting here stops the test before the "link" row can check
    // a link that was never made.
    ASSERT_EQ(::symlink((root / "folder").c_str(), (root / "link").c_str()), 0);
    const struct {
        const char* name;
        std::optional<QString> refusal;
    } rows[] = {
        {"folder", std::nullopt},
        {"link", std::nullopt},
        {"missing", QStringLiteral("No such file or directory")},
        {"file", QStringLiteral("Not a directory")},
        {"missing/inner", QStringLiteral("No such file or directory")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(folderRefusal(QString::fromStdString(root / row.name)), row.refusal) << row.name;
}

// /dev/full opens but fails every write for lack of space, so writeAll must return false.
// /dev/null takes any write, so the same text returns true.
TEST(CommandLine, WritingFailsWhenTheTextDoesNotArrive) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(writeAll(full, QStringLiteral("Usage: tarnwick\n")));
    std::fclose(full);
    std::FILE* null = std::fopen("/dev/null", "w");
    ASSERT_NE(null, nullptr);
    EXPECT_TRUE(writeAll(null, QStringLiteral("Usage: tarnwick\n")));
    std::fclose(null);
}

}  // namespace
}  // namespace tarnwick
