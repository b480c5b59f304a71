#include "ui/application.h"

#include "ui/main_window.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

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

}  // namespace

int runApplication(int argc, char** argv) {
    if (!displayAvailable()) {
        std::fputs(
            "tarnwick: no display found; on a machine without one, run it under xvfb-run "
            "(for example: xvfb-run make run)\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationVersion(QStringLiteral(TARNWICK_VERSION));
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }

    MainWindow window;
    window.show();
    return app.exec();
}

}  // namespace tarnwick
