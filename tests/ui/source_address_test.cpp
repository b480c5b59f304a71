// SPDX-License-Identifier: GPL-3.0-or-later
// Recorded sources as links, and shortened hosts and addresses that keep the domain a file came from.
#include "ui/files/source_address.h"

#include "records/entry.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

const QString ellipsis(QChar(0x2026));

Fits atMost(qsizetype characters) {
    return [characters](const QString& text) { return text.size() <= characters; };
}

// A wget download redirected to a look-alike host: the real domain is at its very end.
const QString lookAlike = QStringLiteral("download.vendor.com.cdn-") + QString(60, u'a') + u'.' +
                          QString(60, u'b') + QStringLiteral(".evil.example");

TEST(ElideHost, ShortensTheStartAndKeepsTheRegistrableDomain) {
    struct Case {
        const char* what;
        QString host;
        qsizetype room;
        QString shown;  // empty: check the rules only
    };
    const Case cases[] = {
        {"fits", QStringLiteral("example.com"), 11, QStringLiteral("example.com")},
        {"look-alike", lookAlike, 40, {}},
        {"room for little more than the domain", lookAlike, 14, ellipsis + QStringLiteral(".evil.example")},
        {"less room than the domain: its end stays", lookAlike, 8, ellipsis + QStringLiteral("example")},
        {"two-part public suffix",
         QStringLiteral("files.download.") + QString(40, u'x') + QStringLiteral(".example.co.uk"),
         20,
         {}},
        {"no domain at all loses its end", QStringLiteral("Source unrecorded"), 10,
         QStringLiteral("Source un") + ellipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = elideHost(c.host, atMost(c.room));
        EXPECT_LE(shown.size(), c.room) << shown.toStdString();
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown, c.shown);
        }
    }
    const QString shown = elideHost(lookAlike, atMost(40));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("download."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("bbbb.evil.example"))) << shown.toStdString();
    EXPECT_EQ(shown.size(), 40);
    EXPECT_EQ(elideHost(cases[4].host, atMost(20)),
              QStringLiteral("files.") + ellipsis + QStringLiteral("example.co.uk"));
}

TEST(ElideAddress, NeverCutsInsideTheHostWhileItFits) {
    const QString path = QStringLiteral("/") + QString(200, u'p') + QStringLiteral("/setup.exe");
    // A short host and a long path: cut in the middle of the path, host whole.
    const QString normal = elideAddress(QStringLiteral("https://example.com") + path, atMost(60));
    EXPECT_TRUE(normal.startsWith(QStringLiteral("https://example.com/ppp"))) << normal.toStdString();
    EXPECT_TRUE(normal.endsWith(QStringLiteral("/setup.exe"))) << normal.toStdString();
    EXPECT_EQ(normal.size(), 60);
    // A long host that fits: the whole host before the cut, however little of the path is left.
    const QString host =
        QStringLiteral("download.vendor.com.cdn-") + QString(50, u'a') + QStringLiteral(".evil.example");
    const QString whole = elideAddress(QStringLiteral("https://") + host + path, atMost(100));
    EXPECT_TRUE(whole.startsWith(QStringLiteral("https://") + host + ellipsis)) << whole.toStdString();
    EXPECT_TRUE(whole.endsWith(QStringLiteral(".exe"))) << whole.toStdString();
    EXPECT_EQ(whole.count(ellipsis), 1);
    // A host too long to show whole keeps its end; the path gives way entirely.
    const QString shortened = elideAddress(QStringLiteral("https://") + lookAlike + path, atMost(60));
    EXPECT_TRUE(shortened.startsWith(QStringLiteral("https://download."))) << shortened.toStdString();
    EXPECT_TRUE(shortened.endsWith(QStringLiteral(".evil.example/") + ellipsis)) << shortened.toStdString();
    EXPECT_LE(shortened.size(), 60);
}

TEST(SourceAddresses, LinksAreTheRecordedTextsThatOpenAndNoPercentEncodedHost) {
    Entry entry;
    entry.origins = {"https://github.com%0Aevil.example/z", "https://cdn.example.com/a%20b/file.zip",
                     "https://%3Cb%3Eexample.com/", "not an address", "http://[::1]:8080/x"};
    const std::vector<SourceAddress> links = sourceAddresses(entry);
    ASSERT_EQ(links.size(), 2u);
    // Shown, opened and copied as recorded: encoded path characters stay encoded.
    EXPECT_EQ(links[0].text, "https://cdn.example.com/a%20b/file.zip");
    EXPECT_EQ(links[0].target.host(), "cdn.example.com");
    EXPECT_EQ(links[0].target.toString(QUrl::FullyEncoded), links[0].text);
    EXPECT_EQ(links[1].text, "http://[::1]:8080/x");
}

}  // namespace
}  // namespace tarnwick
