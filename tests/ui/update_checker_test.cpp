// SPDX-License-Identifier: GPL-3.0-or-later
// The update checker against a local HTTPS server: what it tells the user for each kind of feed, and
// what it refuses.
#include "ui/update/update_checker.h"
#include "ui/prompter.h"
#include "ui/update/commerce.h"
#include "ui/update/update_feed.h"

#include "support/answering_prompter.h"
#include "update_test_support.h"

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using test::AnsweringPrompter;
using test::Ed25519Key;
using test::HttpsTestServer;
using test::signedFeed;
using Outcome = UpdateVerdict::Outcome;

// A feed valid for another month.
QByteArray feedDocument(const QString& version,
                        const QString& url = QStringLiteral("https://example.org/get"), qint64 serial = 1,
                        const QDateTime& expires = QDateTime::currentDateTimeUtc().addDays(30)) {
    // QString::arg fills the lowest-numbered placeholders left, so the first call sets %1 and %2
    // to version and url, the next sets %3 to the serial and the last sets %4 to the ISO expiry. A
    // call with serial 7 yields a JSON object whose serial is 7. Callers pass plain values,
    // because the strings are spliced in without JSON escaping.
    return QStringLiteral(R"({"serial": %3, "version": "%1", "url": "%2", "expires": "%4"})")
        .arg(version, url)
        .arg(serial)
        .arg(expires.toString(Qt::ISODate))
        .toUtf8();
}

// Each call builds a new QSettings on the same organization and application scope, so a value
// written through one is read back by the next; the tests use it to clear and inspect the
// remembered serial under UpdateChecker::serialKey.
QSettings userSettings() {
    return QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick"));
}

class UpdateCheckerTest : public ::testing::Test {
protected:
    // The prompter answers each prompt at once with the button at this index, so by default a
    // newer version opens the download page; tests that want "Not Now" set it to 1.
    UpdateCheckerTest() { prompter.answerAtOnce = 0; }
    // Every test starts as a fresh installation that has seen no feed.
    void SetUp() override { userSettings().remove(QLatin1String(UpdateChecker::serialKey)); }

    // Pairs the local server's https address for the path with this fixture's public key, so only
    // feeds signed by key verify.
    UpdateChannel channel(const QString& path) const { return {server.url(path), key.publicKey()}; }

    // Runs one check of the feed at `path` and returns its verdict.
    UpdateVerdict check(const QString& path, bool trustServer = true) {
        // The installed version 1.2.0 is what every expected prompt text and version comparison is
        // measured against.
        UpdateChecker checker(channel(path), QStringLiteral("1.2.0"), prompter);
        // The test server's certificate is self-made, so without this configuration the connection
        // is not trusted; the certificate test passes false to see that refusal.
        if (trustServer) checker.setSslConfiguration(server.trustingConfiguration());
        // Only a positive deadline overrides; zero keeps the checker's default.
        if (deadline.count() > 0) checker.setDeadline(deadline);
        // Records the address instead of opening it, so tests can assert what the user chose to
        // open.
        checker.setUrlOpener([this](const QUrl& url) { opened.push_back(url); });
        // The spy is connected before the check starts, so the verdict is captured whenever it is
        // emitted.
        QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
        checker.checkForUpdates();
        // While a check runs, canCheck is false, which is how overlapping checks are kept out; it
        // turns true again once the verdict is out.
        EXPECT_FALSE(checker.canCheck());
        EXPECT_TRUE(finished.wait(20'000));
        EXPECT_TRUE(checker.canCheck());
        // First emission, first argument, converted from QVariant. If the wait failed the spy is
        // empty, and each value(0) yields a default, so the test gets a default verdict instead of
        // crashing.
        return finished.value(0).value(0).value<UpdateVerdict>();
    }

    // Listens from construction, so each test gets its own server and port.
    HttpsTestServer server;
    Ed25519Key key;
    // Records every prompt in seen, which the tests inspect for text and buttons.
    AnsweringPrompter prompter;
    // Addresses the checker asked to open, in order.
    std::vector<QUrl> opened;
    std::chrono::milliseconds deadline{0};  // zero: the checker's own
};

// Every row is served at its own path on one server, then the rows are checked one by one against
// a fresh prompt list.
TEST_F(UpdateCheckerTest, TableOfFeeds) {
    // Signs a well-formed feed with a key the channel does not trust.
    Ed25519Key otherKey;
    const QByteArray newer = feedDocument(QStringLiteral("1.10.0"));
    // Base64 has no '.', so the replace below can only touch the signed document, never the
    // signature line; the signature then covers different bytes.
    QByteArray tampered = signedFeed(key, newer);
    tampered.replace("1.10.0", "9.10.0");
    // 70 KiB of trailing spaces push a validly signed feed past the 64 KiB limit, so only its size
    // can refuse it.
    const QByteArray big = signedFeed(key, newer + QByteArray(70 * 1024, ' '));

    const struct {
        const char* path;
        HttpsTestServer::Response response;
        Outcome outcome;
        const char* problem;  // part of the refusal's message
    } table[] = {
        {"/newer", {200, signedFeed(key, newer)}, Outcome::newer, ""},
        {"/same", {200, signedFeed(key, feedDocument(QStringLiteral("1.2")))}, Outcome::upToDate, ""},
        {"/older", {200, signedFeed(key, feedDocument(QStringLiteral("1.1.9")))}, Outcome::upToDate, ""},
        {"/other-key", {200, signedFeed(otherKey, newer)}, Outcome::refused, "signature does not match"},
        {"/tampered", {200, tampered}, Outcome::refused, "signature does not match"},
        {"/unsigned", {200, newer}, Outcome::refused, "not signed"},
        {"/empty-signature", {200, "\n" + newer}, Outcome::refused, "not signed"},
        {"/empty", {200, ""}, Outcome::refused, "not signed"},
        {"/server-error", {500, signedFeed(key, newer)}, Outcome::refused, "HTTP status 500"},
        {"/missing", {404, "gone"}, Outcome::refused, "HTTP status 404"},
        {"/oversized", {200, big}, Outcome::refused, "larger than 64 KiB"},
        {"/oversized-stream", {200, big, {}, false}, Outcome::refused, "larger than 64 KiB"},
        {"/http-download",
         {200,
          signedFeed(key, feedDocument(QStringLiteral("2.0"), QStringLiteral("http://example.org/get")))},
         Outcome::refused,
         "download page is not an https address"},
        {"/no-version",
         {200, signedFeed(key, R"({"serial": 1, "url": "https://example.org/get"})")},
         Outcome::refused,
         "no valid version"},
        {"/not-json", {200, signedFeed(key, "version 2.0")}, Outcome::refused, "could not be read"},
        {"/no-serial",
         {200, signedFeed(key, R"({"version": "2.0", "url": "https://example.org/get"})")},
         Outcome::refused,
         "no serial number"},
        {"/fractional-serial",
         {200, signedFeed(key, R"({"serial": 1.5, "version": "2.0", "url": "https://example.org/get"})")},
         Outcome::refused,
         "no serial number"},
        // Addresses the URI grammar allows but QUrl refuses: the download button could not open them.
        {"/download-port-out-of-range",
         {200, signedFeed(key, feedDocument(QStringLiteral("2.0"),
                                            QStringLiteral("https://example.org:99999/get")))},
         Outcome::refused,
         "download page is not a valid address"},
        {"/download-encoded-host",
         {200,
          signedFeed(key, feedDocument(QStringLiteral("2.0"), QStringLiteral("https://ex%41mple.org/get")))},
         Outcome::refused,
         "download page is not a valid address"},
        {"/to-http",
         {302, {}, {{"Location", server.httpUrl(QStringLiteral("/newer")).toUtf8()}}},
         Outcome::refused,
         "not https"},
        {"/to-https",
         {302, {}, {{"Location", server.url(QStringLiteral("/newer")).toEncoded()}}},
         Outcome::newer,
         ""},
    };
    // All paths are registered before any check, because the /to-https row redirects to /newer.
    for (const auto& row : table) server.serve(row.path, row.response);

    for (const auto& row : table) {
        SCOPED_TRACE(row.path);
        // Cleared per row so that each check must show exactly one prompt.
        prompter.seen.clear();
        const UpdateVerdict verdict = check(QString::fromLatin1(row.path));
        // The rows fix how versions compare with the installed 1.2.0: 1.10.0 is newer because its
        // components compare as numbers (10 > 2), 1.2 counts as equal, and 1.1.9 as older.
        EXPECT_EQ(verdict.outcome, row.outcome);
        // Every string contains the empty one, so rows with no problem pass this line whatever the
        // message; their outcome is checked above.
        EXPECT_TRUE(verdict.problem.contains(QLatin1String(row.problem))) << verdict.problem.toStdString();
        ASSERT_EQ(prompter.seen.size(), 1u);
        const Prompt& shown = prompter.seen.front();
        switch (row.outcome) {
            case Outcome::newer:
                // The redirected row also lands on the /newer feed, so both accepted rows expect
                // 1.10.0.
                EXPECT_EQ(verdict.version, QStringLiteral("1.10.0"));
                EXPECT_EQ(verdict.downloadUrl, QUrl(QStringLiteral("https://example.org/get")));
                EXPECT_EQ(shown.text,
                          QStringLiteral("Tarnwick 1.10.0 is available. You have version 1.2.0."));
                EXPECT_EQ(shown.buttons,
                          QStringList({QStringLiteral("Open Download Page"), QStringLiteral("Not Now")}));
                break;
            case Outcome::upToDate:
                EXPECT_EQ(shown.text, QStringLiteral("Tarnwick 1.2.0 is the newest version."));
                EXPECT_EQ(shown.buttons, QStringList({QStringLiteral("OK")}));
                break;
            case Outcome::refused:
                // A refusal's text is a lead-in followed by the problem itself, as the deadline
                // test spells out in full.
                EXPECT_TRUE(shown.text.endsWith(verdict.problem)) << shown.text.toStdString();
                EXPECT_EQ(shown.buttons, QStringList({QStringLiteral("OK")}));
                break;
        }
    }
}

// Without the trusting configuration the TLS handshake fails, and the problem names the server as
// unreachable rather than any feed content.
TEST_F(UpdateCheckerTest, AServerWithoutATrustedCertificateIsRefused) {
    server.serve("/newer", {200, signedFeed(key, feedDocument(QStringLiteral("9.0")))});
    const UpdateVerdict verdict = check(QStringLiteral("/newer"), false);
    EXPECT_EQ(verdict.outcome, Outcome::refused);
    EXPECT_TRUE(verdict.problem.startsWith(QStringLiteral("The update server could not be reached")))
        << verdict.problem.toStdString();
}

TEST_F(UpdateCheckerTest, TheDownloadPageOpensOnlyWhenTheUserAsks) {
    server.serve("/newer", {200, signedFeed(key, feedDocument(QStringLiteral("9.0")))});
    // Index 1 is the second button of a newer-version prompt.
    prompter.answerAtOnce = 1;  // "Not Now"
    check(QStringLiteral("/newer"));
    // Declining opens nothing, even though the feed was accepted.
    EXPECT_TRUE(opened.empty());
    prompter.answerAtOnce = 0;  // "Open Download Page"
    check(QStringLiteral("/newer"));
    // The accepting check opens exactly once, with the feed's download address.
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/get"))});
}

TEST_F(UpdateCheckerTest, AFeedOlderThanOneSeenBeforeIsARefusedReplay) {
    const QString page = QStringLiteral("https://example.org/get");
    server.serve("/feed", {200, signedFeed(key, feedDocument(QStringLiteral("9.0"), page, 7))});
    EXPECT_EQ(check(QStringLiteral("/feed")).outcome, Outcome::newer);
    // An accepted feed stores its serial as the mark later feeds are measured against.
    EXPECT_EQ(userSettings().value(QLatin1String(UpdateChecker::serialKey)).toLongLong(), 7);

    // An old feed, validly signed, that once said this version was the newest.
    server.serve("/feed", {200, signedFeed(key, feedDocument(QStringLiteral("1.2.0"), page, 6))});
    // Serial 6 is below the stored 7, so this feed is refused though its signature is valid;
    // telling the user they are up to date would be the replay's effect.
    const UpdateVerdict replayed = check(QStringLiteral("/feed"));
    EXPECT_EQ(replayed.outcome, Outcome::refused);
    EXPECT_EQ(replayed.problem,
              QStringLiteral("The update feed is older than one Tarnwick has already seen."));

    // Fetching the current feed again is no replay; a newer one raises the mark.
    server.serve("/feed", {200, signedFeed(key, feedDocument(QStringLiteral("9.0"), page, 7))});
    // A feed with the same serial as the mark is taken again.
    EXPECT_EQ(check(QStringLiteral("/feed")).outcome, Outcome::newer);
    server.serve("/feed", {200, signedFeed(key, feedDocument(QStringLiteral("1.2.0"), page, 8))});
    // An up-to-date verdict also raises the stored mark, here to 8.
    EXPECT_EQ(check(QStringLiteral("/feed")).outcome, Outcome::upToDate);
    EXPECT_EQ(userSettings().value(QLatin1String(UpdateChecker::serialKey)).toLongLong(), 8);
}

// A fresh installation takes no feed older than its own release's; a feed is taken only until it
// expires; a remembered serial that no feed could carry refuses nothing.
TEST_F(UpdateCheckerTest, TheReleaseSetsTheOldestFeedAndEveryFeedExpires) {
    // A fixed time is passed to readUpdateFeed, so expiry cases do not depend on how long the test
    // takes.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString page = QStringLiteral("https://example.org/get");
    // On a fresh installation (no remembered serial) a feed's serial must be at least this
    // release's; 39 is refused, 40 is taken.
    const qint64 release = 40;
    // 2^53; the last case and the checker below expect a remembered value this large to be ignored
    // rather than to refuse any feed.
    const qint64 handEdited = 9007199254740992;
    struct Case {
        const char* what;
        QByteArray document;
        // nullopt stands for a fresh installation that has remembered no serial.
        std::optional<qint64> last;
        QString problem;  // empty: taken
    };
    const std::vector<Case> cases{
        {"the release's own feed", feedDocument("9.0", page, release), std::nullopt, {}},
        {"an older feed on a fresh installation", feedDocument("1.2.0", page, release - 1), std::nullopt,
         "The update feed is older than this version of Tarnwick."},
        {"a feed past its expiry", feedDocument("9.0", page, release + 1, now.addSecs(-60)), std::nullopt,
         "The update feed has expired."},
        {"a feed expiring in an hour, with an offset",
         feedDocument("9.0", page, release + 1, now.addSecs(3600).toOffsetFromUtc(7200)),
         std::nullopt,
         {}},
        {"a feed that does not say until when",
         QByteArrayLiteral(R"({"serial": 41, "version": "9.0", "url": "https://example.org/get"})"),
         std::nullopt, "The update feed does not say until when it is valid."},
        {"a feed whose expiry names no offset",
         QByteArrayLiteral(R"({"serial": 41, "version": "9.0", "url": "https://example.org/get",)"
                           R"( "expires": "2999-01-01T00:00:00"})"),
         std::nullopt, "The update feed does not say until when it is valid."},
        {"a replay below the remembered serial", feedDocument("1.2.0", page, release + 1), release + 2,
         "The update feed is older than one Tarnwick has already seen."},
        {"a remembered serial no feed could carry", feedDocument("9.0", page, release + 1), handEdited, {}},
    };
    // readUpdateFeed is called directly, without the network, with signed bytes, trusted key,
    // installed version, remembered serial, release floor and time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UpdateVerdict verdict =
            readUpdateFeed(signedFeed(key, c.document), key.publicKey(), u"1.2.0", c.last, release, now);
        EXPECT_EQ(verdict.problem, c.problem);
        // A verdict is refused exactly when a problem is expected.
        EXPECT_EQ(verdict.outcome == Outcome::refused, !c.problem.isEmpty());
    }

    // The checker replaces such a remembered serial with the feed's.
    userSettings().setValue(QLatin1String(UpdateChecker::serialKey), handEdited);
    // Serial 3 is far below the stored 2^53, yet the check takes the feed and the mark drops to 3.
    server.serve("/feed", {200, signedFeed(key, feedDocument(QStringLiteral("9.0"), page, 3))});
    EXPECT_EQ(check(QStringLiteral("/feed")).outcome, Outcome::newer);
    EXPECT_EQ(userSettings().value(QLatin1String(UpdateChecker::serialKey)).toLongLong(), 3);
}

TEST_F(UpdateCheckerTest, AServerThatKeepsTricklingIsCutOffAtTheDeadline) {
    // A byte now and then keeps every single read alive; only a deadline for the whole check ends it.
    HttpsTestServer::Response slow{200, signedFeed(key, feedDocument(QStringLiteral("9.0")))};
    // At 100 ms per byte, a body of a couple of hundred bytes needs many seconds, far past the 500
    // ms deadline set below.
    slow.trickle = std::chrono::milliseconds(100);
    server.serve("/slow", slow);
    deadline = std::chrono::milliseconds(500);
    const UpdateVerdict verdict = check(QStringLiteral("/slow"));
    EXPECT_EQ(verdict.outcome, Outcome::refused);
    EXPECT_EQ(verdict.problem, QStringLiteral("The update server took too long to answer."));
    ASSERT_EQ(prompter.seen.size(), 1u);
    // The prompt is the fixed lead-in sentence followed by the problem.
    EXPECT_EQ(
        prompter.seen.front().text,
        QStringLiteral("Tarnwick could not check for updates. The update server took too long to answer."));
}

TEST_F(UpdateCheckerTest, CommerceCannotCheckWhileACheckRuns) {
    server.serve("/newer", {200, signedFeed(key, feedDocument(QStringLiteral("9.0")))});
    // Declines the offer, so nothing is opened.
    prompter.answerAtOnce = 1;
    Commerce commerce(channel(QStringLiteral("/newer")), &prompter);
    // Given a channel, Commerce holds an UpdateChecker controller; the test reaches it to trust
    // the server's certificate.
    ASSERT_TRUE(commerce.hasController());
    EXPECT_TRUE(commerce.canCheck());
    commerce.controller()->setSslConfiguration(server.trustingConfiguration());

    QSignalSpy changes(&commerce, &Commerce::canCheckChanged);
    QSignalSpy finished(commerce.controller(), &UpdateChecker::checkFinished);
    commerce.checkForUpdates();
    EXPECT_FALSE(commerce.canCheck());
    // The second call changes nothing: the request count below shows that only one fetch was made.
    commerce.checkForUpdates();  // ignored while the first runs
    ASSERT_TRUE(finished.wait(20'000));
    EXPECT_TRUE(commerce.canCheck());
    EXPECT_EQ(server.requestCount(), 1);
    // canCheckChanged fires twice, false when the check starts and true when it ends.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_FALSE(changes.at(0).at(0).toBool());
    EXPECT_TRUE(changes.at(1).at(0).toBool());
    EXPECT_EQ(finished.size(), 1);
}

}  // namespace
}  // namespace tarnwick
