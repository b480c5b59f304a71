// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/build_settings.h"

#include "ui/build_values.h"

#include <QCoreApplication>

namespace tarnwick {

// Built once on the first call, from the generated constants read as UTF-8, with the serial
// widened to qint64.
const BuildSettings& buildSettings() {
    static const BuildSettings settings{
        QString::fromUtf8(generated::version),        QString::fromUtf8(generated::applicationId),
        QString::fromUtf8(generated::updateFeedUrl),  QString::fromUtf8(generated::updatePublicKey),
        static_cast<qint64>(generated::updateSerial),
    };
    return settings;
}

// An empty version shows as "0.1"; the text is translated in the "About" context.
QString versionText(const QString& shortVersion) {
    return QCoreApplication::translate("About", "Version %1")
        .arg(shortVersion.isEmpty() ? QStringLiteral("0.1") : shortVersion);
}

}  // namespace tarnwick
