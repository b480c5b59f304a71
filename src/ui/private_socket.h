// SPDX-License-Identifier: GPL-3.0-or-later
// Local sockets between one user's own processes: where such a socket may live, and whether the
// process at the other end is that user's.
#pragma once

#include <QString>

#include <sys/types.h>

#include <optional>

namespace tarnwick {

// Whether `folder` is a real folder (not a symbolic link) owned by `uid` that no other user may
// enter, list or write: only there can nobody else put a socket of their own first.
bool isPrivateFolder(const QString& folder, uid_t uid);

// This user's runtime folder ($XDG_RUNTIME_DIR, or the one Qt makes in the temporary folder when the
// session has none) when it is private; nothing otherwise. Never the shared temporary folder itself.
std::optional<QString> privateRuntimeFolder();

// The effective uid of the process at the other end of a connected local socket, as the kernel
// recorded it at connection time; nothing when the system cannot tell.
std::optional<uid_t> peerUid(qintptr socketDescriptor);

// Whether the process at the other end runs as this process's user.
bool peerIsThisUser(qintptr socketDescriptor);

}  // namespace tarnwick
