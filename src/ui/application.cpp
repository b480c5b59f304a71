#include "ui/application.h"

#include "ui/brand.h"
#include "ui/build_settings.h"
#include "ui/commerce.h"
#include "ui/launch_milestones.h"
#include "ui/light_look.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "ui/single_instance.h"
#include "ui/symbols.h"
#include "workspace/library_lock.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QFileDialog>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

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
    if (!displayAvailable()) {
        std::fputs(
            "tarnwick: no display found; on a machine without one, run it under xvfb-run "
            "(for example: xvfb-run make run)\n",
            stderr);
        return 1;
    }
#ifdef __GLIBC__
    // The allocator gives every new thread an arena of its own, up to eight per processor; a scan's
    // lanes then leave tens of megabytes of freed memory spread over arenas that cannot give it back.
    // A few shared arenas keep the process near its live size at rest, at no measurable cost in speed.
    ::mallopt(M_ARENA_MAX, 4);
#endif
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationVersion(buildSettings().shortVersion);
    // The desktop entry's name: Wayland compositors and docks match the window to the entry by it.
    QGuiApplication::setDesktopFileName(buildSettings().applicationId);

    // A second launch brings the running window forward and leaves.
    const QString instancePath = SingleInstance::defaultSocketPath();
    if (instancePath.isEmpty())
        std::fputs(
            "tarnwick: no runtime folder private to this user (XDG_RUNTIME_DIR); a second launch "
            "will not raise this window\n",
            stderr);
    SingleInstance instance(instancePath);
    if (instance.activateRunning()) return 0;

    // One process per library: a second instance must never write the same journal.
    std::unique_ptr<LibraryLock> lock;
    try {
        lock = LibraryLock::acquire(Workspace::supportFolder());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwick: cannot lock the library in %s: %s\n",
                     qPrintable(Workspace::supportFolder()), e.what());
        return 1;
    }
    if (!lock) {
        std::fputs("tarnwick: Tarnwick is already running for this user\n", stderr);
        return 1;
    }
    if (!instancePath.isEmpty() && !instance.listen())
        std::fputs("tarnwick: cannot listen for later launches; they will not raise this window\n", stderr);

    applyLightLook();
    installIconTheme();
    QApplication::setWindowIcon(applicationIcon());

    Workspace workspace;
    reportLaunchMilestones(workspace);
    MessageBoxPrompter prompter;
    Commerce commerce(&prompter);
    MainWindow window(workspace, commerce, prompter);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::bringToFront);
    workspace.setFolderChooser([&window](const FolderPanel& panel) -> std::optional<QString> {
        QFileDialog dialog(&window, QString(), panel.startFolder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, panel.prompt);
        dialog.setWindowTitle(panel.message);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().constFirst();
    });
    window.show();
    return app.exec();
}

}  // namespace tarnwick
