// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/application.h"

#include "scanner/history_snapshot.h"
#include "ui/appearance.h"
#include "ui/art/brand.h"
#include "ui/art/symbols.h"
#include "ui/build_settings.h"
#include "ui/command_line.h"
#include "ui/launch_milestones.h"
#include "ui/look.h"
#include "ui/prompter.h"
#include "ui/single_instance.h"
#include "ui/translations.h"
#include "ui/update/commerce.h"
#include "ui/window/main_view.h"
#include "ui/window/main_window.h"
#include "workspace/app_paths.h"
#include "workspace/library_lock.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarnwick {

namespace {

// Without a display Qt prints a screenful of plugin warnings and aborts; one clear line serves better.
bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The installed icon when there is one; otherwise (running from the build folder) the mark drawn here.
QIcon applicationIcon() {
    QIcon icon = QIcon::fromTheme(buildSettings().applicationId);
    if (!icon.isNull()) return icon;
    QPixmap mark(128, 128);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    paintBrand(painter, QRectF(mark.rect()));
    painter.end();
    return QIcon(mark);
}

}  // namespace

int runApplication(int argc, char** argv) {
    const CommandLine command = parseCommandLine(commandLineArguments(argc, argv), buildSettings().shortVersion);
    if (command.action == CommandLine::Action::print) {
        if (writeAll(stdout, command.text)) return command.status;
        const int error = errno;
        writeAll(stderr, QStringLiteral("tarnwick: cannot write to standard output: %1\n")
                             .arg(QString::fromLocal8Bit(std::strerror(error))));
        return EXIT_FAILURE;
    }
    if (command.action == CommandLine::Action::refuse) {
        writeAll(stderr, command.text);
        return command.status;
    }
    // A folder that cannot be connected is reported here for whoever started the program from a
    // terminal, and the launch fails; the window still opens and shows its alert for whoever started
    // it from a file manager or a menu.
    int status = EXIT_SUCCESS;
    if (!command.folder.isEmpty()) {
        if (const std::optional<QString> reason = folderRefusal(command.folder)) {
            writeAll(stderr, QStringLiteral("tarnwick: cannot connect the folder %1: %2\n").arg(command.folder, *reason));
            status = EXIT_FAILURE;
        }
    }
    if (!displayAvailable()) {
        writeAll(stderr, QStringLiteral("tarnwick: no display to show the window on; start Tarnwick from a "
                                        "desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"));
        return EXIT_FAILURE;
    }
#ifdef __GLIBC__
    // The allocator gives every new thread an arena of its own, up to eight per processor; a scan's
    // lanes then leave tens of megabytes of freed memory spread over arenas that cannot give it back.
    // One arena per thread that allocates at the same time is enough: each scan lane, the GUI
    // thread, the library's, the history reader and the thread that discards old values. Fewer make
    // those threads queue for the arenas' locks when a relaunch reads the folder while it decodes
    // the cached list; freed memory is returned after each scan (releaseFreedMemoryLater).
    ::mallopt(M_ARENA_MAX, Workspace::metadataLanes() + 4);
    // A million entries are a million small blocks (paths, addresses) freed by the thousand when a
    // scan's copy is dropped. Freed into the allocator's fast lists they are never merged, and the
    // room they leave at the top of a thread's arena is given back only when a large block is freed
    // there, past a threshold that grows with the largest block ever freed: a relaunch kept tens of
    // megabytes of it at rest. Without fast lists every free merges at once, and a fixed threshold
    // returns the top of each arena as soon as a megabyte of it is free. (Measured at a million
    // files: the same CPU time for a relaunch, and up to 60 MB less at rest, the same every run.)
    ::mallopt(M_MXFAST, 0);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 20);
#endif
    QApplication app(argc, argv);
    installTranslations(app);
    QApplication::setOrganizationName(QLatin1String(appName));
    QApplication::setApplicationName(QLatin1String(appName));
    QApplication::setApplicationVersion(buildSettings().shortVersion);
    // The desktop entry's name: Wayland compositors and docks match the window to the entry by it.
    QGuiApplication::setDesktopFileName(buildSettings().applicationId);

    // A second launch brings the running window forward (with the folder it names) and leaves.
    const QString instancePath = SingleInstance::defaultSocketPath();
    if (instancePath.isEmpty())
        std::fputs(
            "tarnwick: no runtime folder private to this user (XDG_RUNTIME_DIR); a second launch "
            "will not raise this window\n",
            stderr);
    SingleInstance instance(instancePath);
    if (instance.activateRunning(command.folder, SingleInstance::launchToken())) return status;
    // Copies of browser histories that a killed run left in the runtime folder.
    removeStalePrivateFolders();

    // One process per library: a second instance must never write the same journal. When the lock
    // cannot be had, the window still opens (a launch from a menu has no terminal) and says why.
    std::unique_ptr<LibraryLock> lock;
    std::optional<QString> lockRefusal;
    try {
        lock = LibraryLock::acquire(supportFolder());
        if (!lock)
            lockRefusal =
                QCoreApplication::translate("Application", "Tarnwick is already running for this user.");
    } catch (const std::exception& e) {
        lockRefusal = QString::fromLocal8Bit(e.what());
    }
    if (!instancePath.isEmpty() && !instance.listen())
        std::fputs("tarnwick: cannot listen for later launches; they will not raise this window\n", stderr);

    // Read before the look replaces the platform theme's palette, which it consults.
    Appearance appearance;
    applyLook(appearance.scheme());
    QObject::connect(&appearance, &Appearance::schemeChanged, &app, &applyLook);
    installIconTheme();
    QApplication::setWindowIcon(applicationIcon());

    Workspace workspace;
    reportLaunchMilestones(workspace);
    if (lockRefusal) workspace.refuseLibrary(*lockRefusal);
    MessageBoxPrompter prompter;
    Commerce commerce(&prompter);
    MainWindow window(workspace, commerce, prompter);
    window.view()->setAppearance(&appearance);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::bringToFront);
    QObject::connect(&instance, &SingleInstance::folderRequested, &workspace, &Workspace::connectChosen);
    workspace.setFolderChooser([&window](const FolderPanel& panel) -> std::optional<QString> {
        return window.view()->chooseFolder(panel);
    });
    window.show();
    // Showing the window started the workspace; the folder named now replaces the remembered one
    // (not while another process holds the library: this window only says so).
    if (!command.folder.isEmpty() && !lockRefusal) workspace.connectChosen(command.folder);
    const int exitCode = app.exec();
    const int result = exitCode != EXIT_SUCCESS ? exitCode : status;
    // Quit ends the process soon, whatever a scan is doing (reading a slow disk, say): the library's
    // call in progress finishes, so the journal is whole; a background job still running is abandoned.
    if (!workspace.settleForQuit(std::chrono::seconds(1))) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(result);
    }
    return result;
}

}  // namespace tarnwick
