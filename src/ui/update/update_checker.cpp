// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/update/update_checker.h"

#include "ui/prompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

namespace tarnwick {

namespace {

// One limit for a whole check, from request to finished; setDeadline replaces it.
constexpr std::chrono::milliseconds checkDeadline{30'000};
// A cap on the length of the redirect chain; each hop must also pass isSafeHttpsUrl in the
// redirected handler.
constexpr int maxRedirects = 5;

// The same organization and application names on every call, so each call opens the same store.
QSettings userSettings() {
    return QSettings(QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick"));
}

// Empty when the key was never written or holds something not readable as an integer; the feed
// reader then has no remembered mark to compare with.
std::optional<qint64> lastSeenSerial() {
    bool ok = false;
    const qint64 serial = userSettings().value(QLatin1String(UpdateChecker::serialKey)).toLongLong(&ok);
    return ok ? std::optional<qint64>(serial) : std::nullopt;
}

// Never lowers the mark, unless what is remembered is no serial a feed could carry.
void rememberSerial(qint64 serial, qint64 releaseSerial) {
    const std::optional<qint64> last = lastSeenSerial();
    // Example with releaseSerial 100, ceiling 1,000,000,100: remembered 500 and new 400 keep 500;
    // remembered 5,000,000,000 lies above the ceiling and is replaced by 400.
    if (last && *last >= serial && *last <= highestPlausibleSerial(releaseSerial)) return;
    QSettings settings = userSettings();
    settings.setValue(QLatin1String(UpdateChecker::serialKey), serial);
    // Written out at once, so the next check sees the new mark even if the app ends abruptly.
    settings.sync();
}

}  // namespace

// The network manager and the timer are children of the checker and go with it.
UpdateChecker::UpdateChecker(UpdateChannel channel, QString currentVersion, Prompter& prompter,
                             QObject* parent)
    : QObject(parent),
      channel_(std::move(channel)),
      currentVersion_(std::move(currentVersion)),
      prompter_(prompter),
      ssl_(QSslConfiguration::defaultConfiguration()),
      openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      network_(new QNetworkAccessManager(this)),
      deadline_(new QTimer(this)) {
    deadline_->setSingleShot(true);
    deadline_->setInterval(checkDeadline);
    // One clock for the whole check: a server that sends a byte now and then never trips a per-read
    // timeout, and the command stays disabled for as long as the check runs.
    connect(deadline_, &QTimer::timeout, this, [this] {
        abortWith(QCoreApplication::translate("UpdateChecker", "The update server took too long to answer."));
    });
}

void UpdateChecker::setDeadline(std::chrono::milliseconds deadline) {
    deadline_->setInterval(deadline);
}

// Disconnecting first keeps the finished() that abort() emits from reaching onFinished on a
// checker that is being destroyed.
UpdateChecker::~UpdateChecker() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void UpdateChecker::checkForUpdates() {
    // A non-null reply_ marks a running check, so a second request made meanwhile is dropped.
    if (reply_) return;
    body_.clear();
    // A problem left over would make onReadyRead ignore all data of the new check.
    abortProblem_.clear();

    QNetworkRequest request(channel_.feed);
    request.setSslConfiguration(ssl_);
    request.setMaximumRedirectsAllowed(maxRedirects);
    // Every redirect is looked at before it is followed: only https targets are.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // Always from the network, so no cached copy of an older feed stands in for the server's
    // answer.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tarnwick/") + currentVersion_);

    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        // The target goes back through the same parser as the feed address; redirectAllowed lets
        // Qt follow it.
        if (isSafeHttpsUrl(target.toString(QUrl::FullyEncoded))) {
            emit reply_->redirectAllowed();
        } else {
            abortWith(QCoreApplication::translate("UpdateChecker",
                                                  "The update feed moved to an address that is not https."));
        }
    });
    connect(reply_, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit stops the fetch before any body arrives; without the
        // header, onReadyRead enforces the limit.
        if (length.isValid() && length.toLongLong() > maxUpdateFeedBytes) {
            abortWith(QCoreApplication::translate("UpdateChecker", "The update feed is larger than 64 KiB."));
        }
    });
    connect(reply_, &QNetworkReply::readyRead, this, &UpdateChecker::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &UpdateChecker::onFinished);
    deadline_->start();
    emit canCheckChanged(false);
}

void UpdateChecker::onReadyRead() {
    if (!reply_ || !abortProblem_.isEmpty()) return;
    // Read as it arrives, so that an endless body is cut off at the limit instead of piling up.
    body_ += reply_->read(maxUpdateFeedBytes + 1 - body_.size());
    if (body_.size() > maxUpdateFeedBytes)
        abortWith(QCoreApplication::translate("UpdateChecker", "The update feed is larger than 64 KiB."));
}

void UpdateChecker::abortWith(const QString& problem) {
    // The first problem wins; calls after an abort change nothing, so the user sees the first
    // cause.
    if (!reply_ || !abortProblem_.isEmpty()) return;
    abortProblem_ = problem;
    reply_->abort();  // finished() follows
}

void UpdateChecker::onFinished() {
    QNetworkReply* reply = reply_;
    if (!reply) return;
    // From here on the reply can say nothing more to this check.
    reply_ = nullptr;
    deadline_->stop();
    reply->disconnect(this);
    // deleteLater, because this runs inside the reply's own finished signal.
    reply->deleteLater();

    UpdateVerdict verdict;
    if (!abortProblem_.isEmpty()) {
        verdict.problem = abortProblem_;
        finish(verdict);
        return;
    }
    // Collects what arrived after the last readyRead, under the same one-past-the-limit cap.
    body_ += reply->read(maxUpdateFeedBytes + 1 - body_.size());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP status was received, which the network error branch below reports;
    // any status but 200 is refused even with a body.
    if (status != 0 && status != 200) {
        verdict.problem =
            QCoreApplication::translate("UpdateChecker", "The update server answered with HTTP status %1.")
                .arg(status);
    } else if (reply->error() != QNetworkReply::NoError) {
        verdict.problem =
            QCoreApplication::translate("UpdateChecker", "The update server could not be reached: %1")
                .arg(reply->errorString());
    } else if (reply->url().scheme() != QLatin1String("https")) {
        verdict.problem = QCoreApplication::translate(
            "UpdateChecker", "The update feed moved to an address that is not https.");
    } else if (body_.size() > maxUpdateFeedBytes) {
        verdict.problem =
            QCoreApplication::translate("UpdateChecker", "The update feed is larger than 64 KiB.");
    } else {
        verdict = readUpdateFeed(body_, channel_.publicKey, currentVersion_, lastSeenSerial(),
                                 channel_.releaseSerial);
        // Only accepted feeds move the mark; a refused one, even a validly signed but stale one,
        // leaves it untouched.
        if (verdict.outcome != UpdateVerdict::Outcome::refused)
            rememberSerial(verdict.serial, channel_.releaseSerial);
    }
    finish(verdict);
}

void UpdateChecker::finish(const UpdateVerdict& verdict) {
    body_.clear();
    // The command is enabled again before the user is told, and checkFinished comes only after the
    // prompt was handed over.
    emit canCheckChanged(true);
    tell(verdict);
    emit checkFinished(verdict);
}

void UpdateChecker::tell(const UpdateVerdict& verdict) {
    Prompt prompt;
    prompt.title = QCoreApplication::translate("UpdateChecker", "Software Update");
    switch (verdict.outcome) {
        case UpdateVerdict::Outcome::newer:
            prompt.text =
                QCoreApplication::translate("UpdateChecker", "Tarnwick %1 is available. You have version %2.")
                    .arg(verdict.version, currentVersion_);
            prompt.buttons = {QCoreApplication::translate("UpdateChecker", "Open Download Page"),
                              QCoreApplication::translate("UpdateChecker", "Not Now")};
            prompt.defaultButton = 0;
            prompt.escapeButton = 1;
            prompt.icon = QMessageBox::Information;
            break;
        case UpdateVerdict::Outcome::upToDate:
            prompt.text = QCoreApplication::translate("UpdateChecker", "Tarnwick %1 is the newest version.")
                              .arg(currentVersion_);
            prompt.buttons = {QCoreApplication::translate("UpdateChecker", "OK")};
            prompt.escapeButton = 0;
            prompt.icon = QMessageBox::Information;
            break;
        case UpdateVerdict::Outcome::refused:
            prompt.text =
                QCoreApplication::translate("UpdateChecker", "Tarnwick could not check for updates. %1")
                    .arg(verdict.problem);
            prompt.buttons = {QCoreApplication::translate("UpdateChecker", "OK")};
            prompt.escapeButton = 0;
            prompt.icon = QMessageBox::Warning;
            break;
    }
    // Only a newer verdict carries a page; for the others the empty QUrl makes button 0, which is
    // OK, open nothing.
    const QUrl download = verdict.outcome == UpdateVerdict::Outcome::newer ? verdict.downloadUrl : QUrl();
    // The opener and address are captured by value, so the answer needs nothing from the checker's
    // fields.
    prompter_.ask(QApplication::activeWindow(), prompt, [opener = openUrl_, download](int button) {
        if (button == 0 && download.isValid()) opener(download);
    });
}

}  // namespace tarnwick
