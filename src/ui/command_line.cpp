// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_line.h"

#include "workspace/remembered_folder.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// Help text: printed alone to standard output for -h or --help, and appended after the reason for
// every refusal on standard error. The exit statuses it names match the 2 that refuse sets.
const QString usage = QStringLiteral(
    "Usage: tarnwick [options] [folder]\n"
    "Keeps one downloads folder in order. Opens the window on the folder given (connecting it, as the\n"
    "folder chooser does) or on the folder connected before; a running Tarnwick is brought forward.\n"
    "\n"
    "Options:\n"
    "  -h, --help         Show this help and exit.\n"
    "  -V, -v, --version  Show the version and exit.\n"
    "\n"
    "Exit status: 0 on success, 1 when the folder named cannot be connected or the window cannot be\n"
    "shown, 2 when the command line is not understood.\n");

// The toolkit's own options that take a value, and those that take none (QGuiApplication and
// QApplication read them; session managers restart programs with -session).
constexpr std::array<const char*, 10> toolkitValueOptions{
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-session",       "-style",  "-stylesheet"};
// Toolkit options that take no value: they pass through untouched and never count as a folder.
constexpr std::array<const char*, 2> toolkitFlags{"-reverse", "-widgetcount"};

// Matches when the argument is one of the names exactly or has one extra leading dash. For
// example, "-style" and "--style" both match, but "-style=x" does not;
// isToolkitValueOptionWithValue handles that form.
template <std::size_t N>
bool isOneOf(const QString& argument, const std::array<const char*, N>& names) {
    for (const char* name : names) {
        const QLatin1StringView single(name);
        // Also written with two dashes, or as -name=value.
        if (argument == single || argument == QLatin1Char('-') + single) return true;
    }
    return false;
}

// Only the part before the first '=' is compared. For "--style=fusion" that part is "--style",
// which matches "-style", so the value travels in the same argument and nothing further is
// consumed.
bool isToolkitValueOptionWithValue(const QString& argument) {
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    return equals > 0 && isOneOf(argument.left(equals), toolkitValueOptions);
}

// Builds the refusal for standard error: "tarnwick: " and the reason on one line, then the whole
// usage, with status 2.
CommandLine refuse(const QString& line) {
    CommandLine command;
    command.action = CommandLine::Action::refuse;
    command.text = QStringLiteral("tarnwick: ") + line + QLatin1Char('\n') + usage;
    command.status = 2;
    return command;
}

}  // namespace

// The loop starts at 1 so the program name is skipped. Help and version return at the first one
// seen, so "-h --bogus" prints help while "--bogus -h" is refused.
CommandLine parseCommandLine(const QStringList& arguments, const QString& version) {
    QStringList folders;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--", any argument counts as a folder; before it, so does any argument that does
        // not begin with a dash, and a lone "-". An empty argument counts as a folder too.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            folders << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            CommandLine command;
            command.action = CommandLine::Action::print;
            command.text = usage;
            return command;
        } else if (argument == QLatin1String("-V") || argument == QLatin1String("-v") ||
                   argument == QLatin1String("--version")) {
            CommandLine command;
            command.action = CommandLine::Action::print;
            command.text = QStringLiteral("Tarnwick ") + version + QLatin1Char('\n');
            return command;
        } else if (isOneOf(argument, toolkitValueOptions)) {
            // A toolkit option with a separate value takes the next argument, even one that begins
            // with a dash. For example, "-style" given last is refused as "option '-style' needs a
            // value".
            if (++i == arguments.size())
                return refuse(QStringLiteral("option '%1' needs a value").arg(argument));
        } else if (!isOneOf(argument, toolkitFlags) && !isToolkitValueOptionWithValue(argument)) {
            // Anything else that begins with a dash ends the parse, even if a help option comes
            // later.
            return refuse(QStringLiteral("unknown option '%1'").arg(argument));
        }
    }
    // Folders are counted only after every option is read, so "a b" is refused with "not 2". An
    // empty argument counts here too, so "a ''" is also refused.
    if (folders.size() > 1) return refuse(QStringLiteral("one folder at most, not %1").arg(folders.size()));
    CommandLine command;
    // A later launch runs elsewhere: the running one must get the path as this one means it.
    if (!folders.isEmpty() && !folders.front().isEmpty())
        command.folder = QDir::cleanPath(QDir::current().absoluteFilePath(folders.front()));
    return command;
}

// Every argument, including the program name in argv[0], is decoded the way Qt decodes local file
// names. parseCommandLine then skips the first.
QStringList commandLineArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
    return arguments;
}

// Opening read-only with O_DIRECTORY tests the folder's existence, its type and read permission in
// one call. For example, a regular file fails with ENOTDIR. The descriptor serves only this test
// and is closed at once.
std::optional<QString> folderRefusal(const QString& folder) {
    const std::string path = localPathBytes(folder);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // errno is read straight after the failed open, before any other call can change it.
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return std::nullopt;
}

bool writeAll(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    // In the return that follows, fflush comes first in the && chain, so it always runs, even when
    // fwrite wrote short. ferror then catches a failure left on the stream by an earlier write.
    const std::size_t written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    // Buffered bytes reach the file only when flushed: /dev/full refuses them there, not at fwrite.
    return std::fflush(stream) == 0 && written == static_cast<std::size_t>(bytes.size()) && !std::ferror(stream);
}

}  // namespace tarnwick
