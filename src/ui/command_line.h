// SPDX-License-Identifier: GPL-3.0-or-later
// What a launch of the program was asked to do: show the window (and connect a folder), print help
// or the version, or refuse arguments it does not understand. Decided before anything needs a display.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace tarnwick {

struct CommandLine {
    enum class Action { run, print, refuse };
    Action action = Action::run;
    QString folder;  // run: the folder to connect, made absolute; empty when none was named
    QString text;    // print: for standard output; refuse: for standard error
    // The exit status for print (0) and refuse (2).
    int status = 0;
};

// `arguments` as the program received them, the program's name first. The options of the toolkit
// itself (-platform, -style, -session and the like) are let through for it to take.
CommandLine parseCommandLine(const QStringList& arguments, const QString& version);

// The arguments of main(), decoded as file names are.
QStringList commandLineArguments(int argc, char** argv);

// Why the folder named on the command line (an absolute path) cannot be connected, in the system's
// words ("No such file or directory", "Not a directory"); nothing when it opens as a folder for reading.
// The workspace applies the same test when it connects the folder.
std::optional<QString> folderRefusal(const QString& folder);

// Writes `text` to `stream` and flushes it; false when not all of it arrived (a full disk, a closed
// pipe), with errno telling why.
bool writeAll(std::FILE* stream, const QString& text);

}  // namespace tarnwick
