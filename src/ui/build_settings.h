// SPDX-License-Identifier: GPL-3.0-or-later
// Settings fixed when the app is built (CMake cache variables): its version and its update channel.
#pragma once

#include <QString>

namespace tarnwick {

struct BuildSettings {
    QString shortVersion;  // the project's version, e.g. "0.1.0"
    QString
        applicationId;  // reverse-DNS id: the desktop entry's name, for QGuiApplication::setDesktopFileName
    QString updateFeedUrl;    // TARNWICK_UPDATE_FEED_URL, as configured (unchecked)
    QString updatePublicKey;  // TARNWICK_UPDATE_PUBLIC_KEY, as configured (unchecked)
    qint64 updateSerial = 0;  // TARNWICK_UPDATE_SERIAL: the feed serial current at this release
};

const BuildSettings& buildSettings();

// "Version " and the short version; "0.1" stands in when the build names none.
QString versionText(const QString& shortVersion);

}  // namespace tarnwick
