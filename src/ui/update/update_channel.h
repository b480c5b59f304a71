// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a build has an update channel: a feed at an https address and the key that signs it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace tarnwick {

struct UpdateChannel {
    QUrl feed;                 // https, with a host, without user name or password
    QByteArray publicKey;      // 32 bytes of an Ed25519 public key
    qint64 releaseSerial = 0;  // the feed serial current when this build was made: no older feed is taken

    bool operator==(const UpdateChannel&) const = default;
};

// The channel named by the build's two settings, or nothing when either is missing or invalid:
// the feed must parse as a URI whose scheme is exactly "https", with a host and no user information,
// that QUrl accepts too;
// the key must be standard, padded Base64 (no characters skipped) of exactly 32 bytes.
std::optional<UpdateChannel> updateChannel(QStringView feedUrl, QStringView publicKey);

// True for an absolute https URI with a host and no user information (redirects and download pages are
// held to the same rule as the feed).
bool isSafeHttpsUrl(QStringView url);

// Strict Base64 (standard alphabet, padded to a multiple of 4, nothing skipped); nothing when invalid.
std::optional<QByteArray> decodeStrictBase64(QStringView text);

// Dotted numeric versions ("1.10.2"): negative, zero or positive as a is older, equal or newer than b.
// Missing trailing components count as 0. Nothing when either is not such a version.
std::optional<int> compareVersions(QStringView a, QStringView b);

}  // namespace tarnwick
