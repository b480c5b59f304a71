// SPDX-License-Identifier: GPL-3.0-or-later
// A file's recorded sources as the interface shows them: which addresses become links, and how an
// address or its host is shortened to fit without hiding where it leads.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

namespace tarnwick {

struct Entry;

struct SourceAddress {
    // The recorded address: exactly what the link shows and what "Copy Source Address" copies.
    QString text;
    QUrl target;  // what the link opens
};

// The origins of `entry` that can be opened, in recorded order. An address whose host is
// percent-encoded is none of them: decoded it could read as another host, a line break or markup.
std::vector<SourceAddress> sourceAddresses(const Entry& entry);

// Whether a shortened text has room.
using Fits = std::function<bool(const QString&)>;

// `host` whole when it fits; otherwise its start gives way ("…") and its end, the registrable domain
// ("example.com", "example.co.uk"), stays, so that a long look-alike name cannot push the real
// domain out of sight. A text without a dot has no such domain and loses its end instead.
QString elideHost(const QString& host, const Fits& fits);
// A web address whole when it fits; otherwise shortened in its middle but never inside its host; a
// host too long to show whole is shortened as `elideHost` does and the path is left out.
QString elideAddress(const QString& address, const Fits& fits);

}  // namespace tarnwick
