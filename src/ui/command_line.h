// What a launch of the program was asked to do: show the window (and connect a folder), print help
// or the version, or refuse arguments it does not understand. Decided before anything needs a display.
#pragma once

#include <QString>
#include <QStringList>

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

}  // namespace tarnwick
