// One running window per user: a launch first asks a running instance to come to the front (over a
// local socket only this user can reach) and exits when one answers; otherwise it becomes the instance.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tarnwick {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `socketPath` is where the instance listens; defaultSocketPath() in the application.
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket in the user's runtime folder (a private temporary folder when the session has none).
    static QString defaultSocketPath();

    // Asks a running instance to come to the front, and to connect `folder` (an absolute path) when
    // one is given; true when one answered.
    bool activateRunning(const QString& folder = {}) const;
    // Starts answering later launches. Call only while holding the library lock, so that a socket
    // left by a crashed instance can be replaced safely.
    bool listen();

signals:
    // A later launch asked this instance to come to the front.
    void activationRequested();
    // A later launch named a folder to connect (emitted before activationRequested).
    void folderRequested(const QString& folder);

private:
    QString path_;
    QLocalServer* server_ = nullptr;
};

}  // namespace tarnwick
