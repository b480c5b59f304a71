// The signed update feed and what it tells this build.
//
// Feed format (UTF-8, at most 64 KiB), one response body:
//
//     <Base64 of the 64-byte Ed25519 signature of everything after the first line feed>\n
//     {"serial": 7, "version": "1.2.0", "url": "https://example.org/tarnwick/download"}
//
// The signature covers the exact bytes of the JSON document (trailing whitespace included), so nothing
// in the document is looked at before it is known to come from the key holder. "serial" is a whole
// number that every newly published feed raises: a signed feed stays valid for ever, so only the serial
// tells a replayed old feed from the current one. "version" is dotted numeric; "url" is the download
// page, https only. Other members are ignored.
// Signing a feed with OpenSSL: `openssl pkeyutl -sign -rawin -inkey key.pem -in feed.json | base64 -w0`.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

// Checks the signature, refuses a feed older than the last one seen (`lastSerial`, nothing when none was
// seen yet), then compares the feed's version with `currentVersion`.
UpdateVerdict readUpdateFeed(QByteArrayView body, QByteArrayView publicKey, QStringView currentVersion,
                             std::optional<qint64> lastSerial = std::nullopt);

}  // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::UpdateVerdict)
