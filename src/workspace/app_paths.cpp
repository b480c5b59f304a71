// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/app_paths.h"

#include <QStandardPaths>

namespace tarnwick {

namespace {

QString inSupportFolder(QLatin1String name) {
    const QString folder = supportFolder();
    // An empty data folder stays empty, so callers get no path at all rather than a bare "/name".
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}

}  // namespace

QString supportFolder() {
    // A typical XDG data home is ~/.local/share, which gives ~/.local/share/Tarnwick.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return {};
    return data + QLatin1Char('/') + QLatin1String(appName);
}

QString libraryFile() {
    return inSupportFolder(QLatin1String("library.sqlite"));
}

// The folder is taken from the caller rather than from supportFolder.
QString libraryLockFile(const QString& folder) {
    return folder + QStringLiteral("/library.lock");
}

QString sampleFolder() {
    return inSupportFolder(QLatin1String(sampleFolderName));
}

}  // namespace tarnwick
