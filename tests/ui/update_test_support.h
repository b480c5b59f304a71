// SPDX-License-Identifier: GPL-3.0-or-later
// Fixtures for the update checker: an Ed25519 signing key, signed feeds, and a local HTTPS server with
// a certificate made for the test run.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

namespace tarnwick::test {

class Ed25519Key {
public:
    Ed25519Key();  // a fresh random key
    ~Ed25519Key();
    Ed25519Key(const Ed25519Key&) = delete;
    Ed25519Key& operator=(const Ed25519Key&) = delete;

    QByteArray publicKey() const;                   // 32 raw bytes
    QByteArray sign(QByteArrayView message) const;  // 64 bytes

private:
    EVP_PKEY* key_;
};

// The feed's wire form: the Base64 signature of `document`, a line feed, then `document`.
QByteArray signedFeed(const Ed25519Key& key, const QByteArray& document);

class HttpsTestServer : public QTcpServer {
public:
    struct Response {
        Response(int status = 200, QByteArray body = {}, QList<QPair<QByteArray, QByteArray>> headers = {},
                 bool contentLength = true)
            : status(status),
              body(std::move(body)),
              headers(std::move(headers)),
              contentLength(contentLength) {}
        int status;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool contentLength;  // false: the body ends when the connection closes
        // Above zero: the body goes out one byte per interval after the head, as a stalling server
        // sends it.
        std::chrono::milliseconds trickle{0};
    };

    HttpsTestServer();  // listening on 127.0.0.1, on a free port
    void serve(const QByteArray& path, Response response) { responses_.insert(path, std::move(response)); }
    QUrl url(const QString& path) const;         // https://localhost:<port><path>
    QString httpUrl(const QString& path) const;  // the same address with http
    // A client configuration that trusts this server's certificate (and nothing else is changed).
    QSslConfiguration trustingConfiguration() const;
    int requestCount() const { return requests_; }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    QSslCertificate certificate_;
    QSslKey key_;
    QHash<QByteArray, Response> responses_;
    int requests_ = 0;
};

}  // namespace tarnwick::test
