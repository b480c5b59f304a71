// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/single_instance.h"

#include "records/host_folders.h"
#include "ui/private_socket.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

#include <algorithm>
#include <optional>

namespace tarnwick {

namespace {

constexpr int answerTimeoutMs = 2000;
// A request is one line: "activate", or "open" and the folder's path bytes in Base64 (a path may hold any
// byte but NUL, line breaks too); then, when the launch has one, its activation token in Base64.
const QByteArray activateVerb = QByteArrayLiteral("activate");
const QByteArray openVerb = QByteArrayLiteral("open");
const QByteArray activatedAnswer = QByteArrayLiteral("ok\n");
// The longest request: a path of PATH_MAX bytes and a token of as many, encoded.
constexpr qint64 maxRequestBytes = 16384;
// Tokens are short printable strings; anything else is not a token.
constexpr qsizetype maxTokenBytes = 4096;

std::optional<QByteArray> decodeField(const QByteArray& field) {
    const auto decoded = QByteArray::fromBase64Encoding(field, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return decoded.decoded;
}

bool isToken(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > maxTokenBytes) return false;
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > ' ' && c < 127; });
}

struct Request {
    std::optional<QString> folder;
    QByteArray token;
};

std::optional<Request> parseRequest(QByteArray line) {
    if (!line.endsWith('\n')) return std::nullopt;
    line.chop(1);
    const QList<QByteArray> fields = line.split(' ');
    Request request;
    qsizetype next = 1;
    if (fields[0] == openVerb && fields.size() >= 2) {
        const std::optional<QByteArray> bytes = decodeField(fields[1]);
        if (!bytes || bytes->contains('\0') || !bytes->startsWith('/')) return std::nullopt;
        request.folder = QFile::decodeName(*bytes);
        next = 2;
    } else if (fields[0] != activateVerb) {
        return std::nullopt;
    }
    if (fields.size() == next + 1) {
        const std::optional<QByteArray> token = decodeField(fields[next]);
        if (!token || !isToken(*token)) return std::nullopt;
        request.token = *token;
    } else if (fields.size() != next) {
        return std::nullopt;
    }
    return request;
}

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath() {
    std::optional<QString> folder = privateRuntimeFolder();
    // Each Flatpak launch gets a runtime folder of its own; the app's folder under it is the one that
    // every launch of the same app shares.
    const QString app = qEnvironmentVariable("FLATPAK_ID");
    if (folder && insideFlatpak() && !app.isEmpty() && !app.contains(QLatin1Char('/'))) {
        const QString shared = *folder + QStringLiteral("/app/") + app;
        folder = isPrivateFolder(shared, ::geteuid()) ? std::optional(shared) : std::nullopt;
    }
    return folder ? *folder + QStringLiteral("/tarnwick.instance") : QString();
}

QByteArray SingleInstance::launchToken() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QByteArray token = qgetenv(name);
        if (isToken(token)) return token;
    }
    return {};
}

bool SingleInstance::activateRunning(const QString& folder, const QByteArray& token) const {
    if (path_.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(answerTimeoutMs)) return false;
    // A listener of another user is told nothing and believed in nothing.
    if (!peerIsThisUser(socket.socketDescriptor())) return false;
    QByteArray request = folder.isEmpty() ? activateVerb : openVerb + ' ' + QFile::encodeName(folder).toBase64();
    if (isToken(token)) request += ' ' + token.toBase64();
    socket.write(request + '\n');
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
                const std::optional<Request> request = parseRequest(socket->readLine(maxRequestBytes + 1));
                if (request) {
                    socket->write(activatedAnswer);
                    socket->flush();
                    if (request->folder) emit folderRequested(*request->folder);
                    emit activationRequested(request->token);
                }
                socket->disconnectFromServer();
            });
        }
    });
    return true;
}

}  // namespace tarnwick
