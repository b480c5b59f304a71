// SPDX-License-Identifier: GPL-3.0-or-later
// The app's own updater: on request it fetches the signed feed of the build's channel over HTTPS,
// verifies it, and tells the user whether a newer version exists, offering to open its download page.
// It installs nothing.
#pragma once

#include "ui/update/update_channel.h"
#include "ui/update/update_feed.h"

#include <QObject>
#include <QSslConfiguration>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace tarnwick {

class Prompter;

class UpdateChecker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
public:
    // `prompter` shows the outcome (not owned; it must outlive the checker); `currentVersion` is what
    // the feed's version is compared with.
    UpdateChecker(UpdateChannel channel, QString currentVersion, Prompter& prompter,
                  QObject* parent = nullptr);
    ~UpdateChecker() override;

    // The user-settings key of the highest feed serial accepted so far: an older feed is a replay.
    static constexpr const char* serialKey = "tarnwick.update-serial";

    // False while a check runs.
    bool canCheck() const { return reply_ == nullptr; }
    // Starts a check; does nothing while one runs.
    void checkForUpdates();

    // Seams: the TLS settings of the fetch (tests trust their own authority), what opens the download
    // page (by default the desktop's browser), and how long a whole check may take (30 seconds).
    void setSslConfiguration(const QSslConfiguration& configuration) { ssl_ = configuration; }
    void setUrlOpener(std::function<void(const QUrl&)> opener) { openUrl_ = std::move(opener); }
    void setDeadline(std::chrono::milliseconds deadline);

signals:
    void canCheckChanged(bool canCheck);
    // Every check ends with exactly one verdict, after the user has been told.
    void checkFinished(const tarnwick::UpdateVerdict& verdict);

private:
    void onReadyRead();
    void onFinished();
    void abortWith(const QString& problem);
    void finish(const UpdateVerdict& verdict);
    void tell(const UpdateVerdict& verdict);

    const UpdateChannel channel_;
    const QString currentVersion_;
    Prompter& prompter_;
    QSslConfiguration ssl_;
    std::function<void(const QUrl&)> openUrl_;
    QNetworkAccessManager* network_;
    QTimer* deadline_;
    QNetworkReply* reply_ = nullptr;
    QByteArray body_;
    QString abortProblem_;
};

}  // namespace tarnwick
