// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/update/update_channel.h"

#include <boost/url/parse.hpp>

#include <QRegularExpression>

namespace tarnwick {

bool isSafeHttpsUrl(QStringView url) {
    const QByteArray bytes = url.toUtf8();
    const auto parsed =
        boost::urls::parse_uri(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!parsed) return false;
    // Case-sensitive on purpose: the scheme must be written exactly as "https".
    if (parsed->scheme() != "https") return false;
    if (!parsed->has_authority() || parsed->encoded_host().empty()) return false;
    // Any '@' in the authority is user information, even an empty user name.
    return !parsed->has_userinfo();
}

std::optional<QByteArray> decodeStrictBase64(QStringView text) {
    static const QRegularExpression alphabet(
        QStringLiteral("\\A(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?\\z"));
    if (!alphabet.match(text).hasMatch()) return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

std::optional<UpdateChannel> updateChannel(QStringView feedUrl, QStringView publicKey) {
    if (!isSafeHttpsUrl(feedUrl)) return std::nullopt;
    // Qt fetches the feed, and it refuses some addresses the grammar allows (a port past 65535).
    const QUrl feed(feedUrl.toString(), QUrl::StrictMode);
    if (!feed.isValid()) return std::nullopt;
    const std::optional<QByteArray> key = decodeStrictBase64(publicKey);
    if (!key || key->size() != 32) return std::nullopt;
    return UpdateChannel{feed, *key};
}

namespace {

std::optional<QList<QStringView>> versionParts(QStringView version) {
    if (version.isEmpty()) return std::nullopt;
    QList<QStringView> parts = version.split(u'.');
    for (QStringView& part : parts) {
        if (part.isEmpty()) return std::nullopt;
        for (QChar c : part) {
            if (c < u'0' || c > u'9') return std::nullopt;
        }
        while (part.size() > 1 && part.front() == u'0') part = part.mid(1);
    }
    return parts;
}

// Numeric order of two digit strings without leading zeros, however long.
int compareNumbers(QStringView a, QStringView b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

std::optional<int> compareVersions(QStringView a, QStringView b) {
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    if (!left || !right) return std::nullopt;
    const qsizetype count = std::max(left->size(), right->size());
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView x = i < left->size() ? left->at(i) : u"0";
        const QStringView y = i < right->size() ? right->at(i) : u"0";
        if (const int order = compareNumbers(x, y)) return order;
    }
    return 0;
}

}  // namespace tarnwick
