// SPDX-License-Identifier: GPL-3.0-or-later
// One running window per user: a launch first asks a running instance to come to the front (over a
// local socket in a folder only this user can reach, with the user checked at both ends) and exits when
// one answers; otherwise it becomes the instance. The launch hands over the activation token the
// desktop gave it: without one, Wayland compositors do not let the running window come forward.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tarnwick {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `socketPath` is where the instance listens; defaultSocketPath() in the application. With an empty
    // path there is no forwarding: nothing is asked and nothing listens.
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket in the user's runtime folder; empty when the session has no folder private to this
    // user, since a socket anywhere else could be taken first by another user.
    static QString defaultSocketPath();

    // This launch's activation token: XDG_ACTIVATION_TOKEN (Wayland), else DESKTOP_STARTUP_ID (X11).
    static QByteArray launchToken();

    // Asks a running instance to come to the front, with the activation token when there is one, and to
    // connect `folder` (an absolute path) when one is given; true when one of this user's processes
    // answered.
    bool activateRunning(const QString& folder = {}, const QByteArray& token = {}) const;
    // Starts answering later launches. Call only while holding the library lock, so that a socket
    // left by a crashed instance can be replaced safely.
    bool listen();

signals:
    // A later launch asked this instance to come to the front, with its activation token (empty when it
    // had none).
    void activationRequested(const QByteArray& token);
    // A later launch named a folder to connect (emitted before activationRequested).
    void folderRequested(const QString& folder);

private:
    QString path_;
    QLocalServer* server_ = nullptr;
};

}  // namespace tarnwick
