// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/private_socket.h"

#include <QFile>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

bool isPrivateFolder(const QString& folder, uid_t uid) {
    if (folder.isEmpty()) return false;
    struct stat status {};
    // lstat: a link could be pointed elsewhere later by whoever owns it.
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == uid && (status.st_mode & 077) == 0;
}

std::optional<QString> privateRuntimeFolder() {
    // Qt already refuses a runtime folder of another user and answers nothing; the check is repeated
    // here so that what we trust does not rest on Qt's fallback rules.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!isPrivateFolder(folder, ::geteuid())) return std::nullopt;
    return folder;
}

std::optional<uid_t> peerUid(qintptr socketDescriptor) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (socketDescriptor < 0 ||
        ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

bool peerIsThisUser(qintptr socketDescriptor) {
    const std::optional<uid_t> uid = peerUid(socketDescriptor);
    return uid && *uid == ::geteuid();
}

}  // namespace tarnwick
