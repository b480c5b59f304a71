// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a build has an update channel, decided from its two settings; and the version order the
// checker relies on.
#include "ui/update/update_channel.h"
#include "ui/build_settings.h"
#include "ui/update/commerce.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

QString base64OfSize(int bytes) {
    return QString::fromLatin1(QByteArray(bytes, '\x5a').toBase64());
}

TEST(UpdateChannel, TableOfFeedsAndKeys) {
    const QString key = base64OfSize(32);
    const QString feed = QStringLiteral("https://updates.example.org/tarnwick/feed");
    const struct {
        const char* what;
        QString feed;
        QString key;
        bool channel;
    } table[] = {
        {"valid", feed, key, true},
        {"with port, query and fragment", QStringLiteral("https://example.org:8443/f?x=1#a"), key, true},
        {"missing feed", QString(), key, false},
        {"plain http", QStringLiteral("http://updates.example.org/feed"), key, false},
        {"scheme not written exactly https", QStringLiteral("HTTPS://updates.example.org/feed"), key, false},
        {"user name", QStringLiteral("https://bob@updates.example.org/feed"), key, false},
        {"user name and password", QStringLiteral("https://bob:secret@updates.example.org/feed"), key, false},
        {"password only", QStringLiteral("https://:secret@updates.example.org/feed"), key, false},
        {"empty user information", QStringLiteral("https://@updates.example.org/feed"), key, false},
        {"no host", QStringLiteral("https:///feed"), key, false},
        {"no authority", QStringLiteral("https:feed"), key, false},
        {"relative", QStringLiteral("//updates.example.org/feed"), key, false},
        {"surrounding space", QStringLiteral(" https://updates.example.org/feed"), key, false},
        {"not an address", QStringLiteral("https://exa mple.org/"), key, false},
        {"port out of range", QStringLiteral("https://example.org:99999/feed"), key, false},
        {"encoded host", QStringLiteral("https://ex%41mple.org/feed"), key, false},
        {"missing key", feed, QString(), false},
        {"key of 31 bytes", feed, base64OfSize(31), false},
        {"key of 33 bytes", feed, base64OfSize(33), false},
        {"key of 64 bytes", feed, base64OfSize(64), false},
        {"key not Base64", feed, QStringLiteral("not a key at all, not even close!!!!!!!!!!!!"), false},
        {"key without padding", feed, key.chopped(1), false},
        {"key with a line break", feed, key.left(20) + QLatin1Char('\n') + key.mid(20), false},
        {"key in the URL-safe alphabet", feed, QStringLiteral("-_") + key.mid(2), false},
        {"key with padding inside", feed, key.left(4) + QStringLiteral("=") + key.mid(5), false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const auto channel = updateChannel(row.feed, row.key);
        EXPECT_EQ(channel.has_value(), row.channel);
        if (channel) {
            EXPECT_EQ(channel->publicKey, QByteArray(32, '\x5a'));
            EXPECT_EQ(channel->feed.toString(), row.feed);
        }
    }
}

TEST(UpdateChannel, TheOrdinaryBuildHasNone) {
    EXPECT_TRUE(buildSettings().updateFeedUrl.isEmpty());
    EXPECT_TRUE(buildSettings().updatePublicKey.isEmpty());
    Commerce commerce;
    EXPECT_FALSE(commerce.hasController());
    EXPECT_EQ(commerce.controller(), nullptr);
    EXPECT_FALSE(commerce.canCheck());
    commerce.checkForUpdates();  // nothing to ask; must not crash
    EXPECT_FALSE(commerce.canCheck());
}

TEST(UpdateChannel, VersionText) {
    EXPECT_EQ(versionText(QString()), QStringLiteral("Version 0.1"));
    EXPECT_EQ(versionText(QStringLiteral("2.3.4")), QStringLiteral("Version 2.3.4"));
    // The build's own version is the project's, dotted numeric.
    EXPECT_TRUE(compareVersions(buildSettings().shortVersion, u"0").has_value());
}

TEST(UpdateChannel, VersionsCompareNumericallyByComponent) {
    const struct {
        const char16_t* a;
        const char16_t* b;
        std::optional<int> order;
    } table[] = {
        {u"1.2.0", u"1.2", 0},
        {u"1.10", u"1.9", 1},
        {u"0.1.0", u"0.1.1", -1},
        {u"2", u"1.99.99", 1},
        {u"01.2", u"1.2", 0},
        {u"1.0.0.1", u"1", 1},
        {u"123456789012345678901234567890", u"9", 1},
        {u"1..2", u"1.2", std::nullopt},
        {u"1.2a", u"1.2", std::nullopt},
        {u"v1.2", u"1.2", std::nullopt},
        {u"1.2.", u"1.2", std::nullopt},
        {u"", u"1", std::nullopt},
        {u"-1", u"1", std::nullopt},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(QString::fromUtf16(row.a).toStdString() + " vs " +
                     QString::fromUtf16(row.b).toStdString());
        EXPECT_EQ(compareVersions(row.a, row.b), row.order);
        if (row.order) {
            EXPECT_EQ(compareVersions(row.b, row.a), -*row.order);
        }
    }
}

}  // namespace
}  // namespace tarnwick
