// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/files/file_actions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>

namespace tarnwick {

// Building from the encoded bytes in strict mode keeps each percent-encoded path byte as it is,
// rather than decoding it. Text that strict mode rejects gives an invalid QUrl.
QUrl toQUrl(const FileUrl& url) {
    const std::string text = url.toString();
    return QUrl::fromEncoded(QByteArray(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
}

void openWithDefaultApplication(const FileUrl& url) {
    QDesktopServices::openUrl(toQUrl(url));
}

// With no session bus, the folder is opened directly.
void revealInFileManager(const FileUrl& url) {
    const QUrl folder = toQUrl(url.parent());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    const std::string text = url.toString();
    // ShowItems takes a list of URIs and a startup id, sent here as an empty string. Each byte of
    // the URL text becomes one character.
    call << QStringList{QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))} << QString();
    // The call does not block. The watcher has no parent and deletes itself once the reply
    // arrives; on an error reply, the folder is opened instead.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* w) {
                         if (QDBusPendingReply<>(*w).isError()) QDesktopServices::openUrl(folder);
                         w->deleteLater();
                     });
}

}  // namespace tarnwick
