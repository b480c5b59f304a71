#include "ui/single_instance.h"

#include "ui/private_socket.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <optional>

namespace tarnwick {

namespace {

constexpr int answerTimeoutMs = 2000;
const QByteArray activateRequest = QByteArrayLiteral("activate\n");
// "open " and the folder's path bytes in Base64 (a path may hold any byte but NUL, line breaks too).
const QByteArray openPrefix = QByteArrayLiteral("open ");
const QByteArray activatedAnswer = QByteArrayLiteral("ok\n");
// The longest request: a path of PATH_MAX bytes, encoded.
constexpr qint64 maxRequestBytes = 8192;

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath() {
    const std::optional<QString> folder = privateRuntimeFolder();
    return folder ? *folder + QStringLiteral("/tarnwick.instance") : QString();
}

bool SingleInstance::activateRunning(const QString& folder) const {
    if (path_.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(answerTimeoutMs)) return false;
    // A listener of another user is told nothing and believed in nothing.
    if (!peerIsThisUser(socket.socketDescriptor())) return false;
    socket.write(folder.isEmpty()
                     ? activateRequest
                     : openPrefix + QFile::encodeName(folder).toBase64() + QByteArrayLiteral("\n"));
    if (!socket.waitForBytesWritten(answerTimeoutMs)) return false;
    // Only an instance that answers counts: a socket file left by a crashed process refuses the
    // connection, and a stuck one times out.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerTimeoutMs)) return false;
    }
    return socket.readLine() == activatedAnswer;
}

bool SingleInstance::listen() {
    if (server_) return true;
    if (path_.isEmpty()) return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path_)) {
        // The caller holds the library lock, so no live instance owns this socket: it is stale.
        QLocalServer::removeServer(path_);
        if (!server_->listen(path_)) {
            delete server_;
            server_ = nullptr;
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            if (!peerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    // A request is one line; anything longer is not ours.
                    if (socket->bytesAvailable() > maxRequestBytes) socket->disconnectFromServer();
                    return;
                }
                const QByteArray request = socket->readLine(maxRequestBytes + 1);
                std::optional<QString> folder;
                if (request.startsWith(openPrefix) && request.endsWith('\n')) {
                    const auto decoded = QByteArray::fromBase64Encoding(
                        request.mid(openPrefix.size()).chopped(1), QByteArray::AbortOnBase64DecodingErrors);
                    const QByteArray& bytes = decoded.decoded;
                    if (decoded && !bytes.contains('\0') && bytes.startsWith('/'))
                        folder = QFile::decodeName(bytes);
                }
                if (request == activateRequest || folder) {
                    socket->write(activatedAnswer);
                    socket->flush();
                    if (folder) emit folderRequested(*folder);
                    emit activationRequested();
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

}  // namespace tarnwick
