// SPDX-License-Identifier: GPL-3.0-or-later
// The signed update feed and what it tells this build.
//
// Feed format (UTF-8, at most 64 KiB), one response body:
//
//     <Base64 of the 64-byte Ed25519 signature of everything after the first line feed>\n
//     {"serial": 7, "version": "1.2.0", "url": "https://example.org/tarnwick/download",
//      "expires": "2027-03-31T00:00:00Z"}
//
// The signature covers the exact bytes of the JSON document (trailing whitespace included), so nothing
// in the document is looked at before it is known to come from the key holder. "serial" is a whole
// number that every newly published feed raises, so that a replayed old feed is told from the current
// one: no feed older than the newest one seen, nor than the one current when the build was made, is
// taken. "expires" is the moment (ISO 8601, with its offset from UTC) after which the feed is no longer
// taken at all, so that even the newest feed cannot be replayed for ever; a publisher signs a fresh one
// before then. "version" is dotted numeric; "url" is the download page, https only. Other members are
// ignored.
// Signing a feed with OpenSSL: `openssl pkeyutl -sign -rawin -inkey key.pem -in feed.json | base64 -w0`.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace tarnwick {

inline constexpr qsizetype maxUpdateFeedBytes = 64 * 1024;

// OpenSSL's one-shot Ed25519 verification; false for a key or signature of the wrong size.
bool verifyEd25519(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature);

struct UpdateVerdict {
    enum class Outcome { newer, upToDate, refused };
    Outcome outcome = Outcome::refused;
    qint64 serial = 0;  // the feed's serial, when it was read
    QString version;    // the feed's version, when it was read
    QUrl downloadUrl;   // the feed's download page, when it was read
    QString problem;    // why the feed was refused, in words for the user

    bool operator==(const UpdateVerdict&) const = default;
};

// The highest serial a feed can plausibly carry for a build made when `releaseSerial` was current: a
// remembered serial above it was not left by a feed (a hand-edited setting, say) and is ignored, so
// that it cannot refuse every future feed.
qint64 highestPlausibleSerial(qint64 releaseSerial);

// Checks the signature, refuses a feed older than the last one seen (`lastSerial`, nothing when none was
// seen yet, ignored when implausible) or than `releaseSerial`, and one that has expired by `now`; then
// compares the feed's version with `currentVersion`.
UpdateVerdict readUpdateFeed(QByteArrayView body, QByteArrayView publicKey, QStringView currentVersion,
                             std::optional<qint64> lastSerial = std::nullopt, qint64 releaseSerial = 0,
                             const QDateTime& now = QDateTime::currentDateTimeUtc());

}  // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::UpdateVerdict)
