// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/update/update_feed.h"

#include "ui/update/update_channel.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tarnwick {

namespace {

// Deleters that let unique_ptr release OpenSSL's key and context handles on every return path.
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// A verdict that carries only the problem text; its other fields keep their defaults.
UpdateVerdict refused(QString problem) {
    UpdateVerdict verdict;
    verdict.problem = std::move(problem);
    return verdict;
}

// A whole number from 0 to 2^53, the range a JSON reader keeps exact.
std::optional<qint64> feedSerial(const QJsonValue& value) {
    // Anything but a JSON number, such as the string "42", has no serial.
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // The negated test also rejects NaN; 12.5 fails the whole-number test and 2^53 + 2 fails the
    // range.
    if (!(number >= 0 && number <= 9007199254740992.0) || number != std::floor(number)) return std::nullopt;
    return static_cast<qint64>(number);
}

// Serials grow by one per feed, or by a date written as a number ("2026121701"): a thousand million
// above the release's is more than either reaches in the life of a release.
constexpr qint64 plausibleSerialRise = 1'000'000'000;

}  // namespace

// Negative release serials count as 0: release -5 gives a ceiling of 1,000,000,000, release 100
// gives 1,000,000,100.
qint64 highestPlausibleSerial(qint64 releaseSerial) {
    return std::max<qint64>(releaseSerial, 0) + plausibleSerialRise;
}

bool verifyEd25519(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature) {
    // The sizes are checked here, so the fixed 32 and 64 passed to OpenSSL below always match the
    // buffers.
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    const std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.data()), 32));
    const std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
    if (!key || !context) return false;
    // Ed25519 hashes internally: no digest is named, and the message goes in one piece.
    if (EVP_DigestVerifyInit_ex(context.get(), nullptr, nullptr, nullptr, nullptr, key.get(), nullptr) != 1) {
        return false;
    }
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), 64,
                            reinterpret_cast<const unsigned char*>(message.data()),
                            std::size_t(message.size())) == 1;
}

UpdateVerdict readUpdateFeed(QByteArrayView body, QByteArrayView publicKey, QStringView currentVersion,
                             std::optional<qint64> lastSerial, qint64 releaseSerial, const QDateTime& now) {
    if (body.size() > maxUpdateFeedBytes)
        return refused(
            QCoreApplication::translate("UpdateChecker", "The update feed is larger than 64 KiB."));

    // The feed's first line is the Base64 signature; everything after that newline is the signed
    // JSON, byte for byte.
    const qsizetype lineEnd = body.indexOf('\n');
    const QByteArrayView signatureLine = lineEnd < 0 ? QByteArrayView() : body.first(lineEnd);
    const std::optional<QByteArray> signature = decodeStrictBase64(QString::fromLatin1(signatureLine));
    // No newline, invalid Base64 or a length other than 64 bytes all count as unsigned; a trailing
    // carriage return fails the strict Base64 pattern too.
    if (lineEnd < 0 || !signature || signature->size() != 64) {
        return refused(QCoreApplication::translate("UpdateChecker", "The update feed is not signed."));
    }
    const QByteArrayView document = body.sliced(lineEnd + 1);
    if (!verifyEd25519(publicKey, document, *signature)) {
        return refused(QCoreApplication::translate(
            "UpdateChecker", "The update feed's signature does not match this build's key."));
    }

    QJsonParseError error;
    // The JSON is parsed only after the signature holds, so the parser sees only signed bytes.
    const QJsonDocument json = QJsonDocument::fromJson(document.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        return refused(QCoreApplication::translate("UpdateChecker", "The update feed could not be read."));
    }
    const QJsonObject feed = json.object();
    const std::optional<qint64> serial = feedSerial(feed.value(QStringLiteral("serial")));
    if (!serial)
        return refused(QCoreApplication::translate("UpdateChecker", "The update feed has no serial number."));
    // The remembered mark counts only while plausible: with release 100, last 500 refuses feed
    // 400, while last 2,000,000,000 lies above the ceiling and is ignored.
    if (lastSerial && *lastSerial <= highestPlausibleSerial(releaseSerial) && *serial < *lastSerial) {
        return refused(QCoreApplication::translate(
            "UpdateChecker", "The update feed is older than one Tarnwick has already seen."));
    }
    // A floor independent of memory: a fresh install still refuses any feed older than its own
    // build.
    if (*serial < releaseSerial)
        return refused(QCoreApplication::translate(
            "UpdateChecker", "The update feed is older than this version of Tarnwick."));
    const QString version = feed.value(QStringLiteral("version")).toString();
    const QString url = feed.value(QStringLiteral("url")).toString();
    // A missing version reads as an empty string, which compareVersions rejects.
    const std::optional<int> order = compareVersions(version, currentVersion);
    if (!order)
        return refused(
            QCoreApplication::translate("UpdateChecker", "The update feed names no valid version."));
    if (!isSafeHttpsUrl(url))
        return refused(QCoreApplication::translate(
            "UpdateChecker", "The update feed's download page is not an https address."));
    // Qt is stricter than the address grammar (port range, host characters); a page it cannot open
    // would leave "Open Download Page" doing nothing.
    const QUrl downloadUrl(url, QUrl::StrictMode);
    if (!downloadUrl.isValid())
        return refused(QCoreApplication::translate(
            "UpdateChecker", "The update feed's download page is not a valid address."));
    const QDateTime expires =
        QDateTime::fromString(feed.value(QStringLiteral("expires")).toString(), Qt::ISODateWithMs);
    // Without an offset or "Z" the time would be local; only an explicit UTC time or offset is
    // accepted.
    if (!expires.isValid() || expires.timeSpec() == Qt::LocalTime)
        return refused(QCoreApplication::translate("UpdateChecker",
                                                   "The update feed does not say until when it is valid."));
    // A feed whose expiry equals now is already expired.
    if (now >= expires)
        return refused(QCoreApplication::translate("UpdateChecker", "The update feed has expired."));

    UpdateVerdict verdict;
    // An older or equal feed version both give upToDate; only a strictly newer one is offered.
    verdict.outcome = *order > 0 ? UpdateVerdict::Outcome::newer : UpdateVerdict::Outcome::upToDate;
    verdict.serial = *serial;
    verdict.version = version;
    verdict.downloadUrl = downloadUrl;
    return verdict;
}

}  // namespace tarnwick
