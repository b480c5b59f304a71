// SPDX-License-Identifier: GPL-3.0-or-later
#include "update_test_support.h"

#include <QSslSocket>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <stdexcept>

namespace tarnwick::test {

namespace {

// Turns each OpenSSL or Qt failure into an exception, so a fixture that cannot be built fails the
// test instead of leaving a half-made key or server.
void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

// Owns an in-memory OpenSSL BIO for its scope; bytes copies the buffer out, since the BIO's memory
// is freed with it.
struct Bio {
    BIO* bio = BIO_new(BIO_s_mem());
    ~Bio() { BIO_free(bio); }
    QByteArray bytes() const {
        char* data = nullptr;
        // Points data at the BIO's internal buffer and returns its length.
        const long size = BIO_get_mem_data(bio, &data);
        return QByteArray(data, size);
    }
};

// An EC P-256 certificate for localhost and 127.0.0.1, valid for an hour, signed by its own key and
// usable as its own trust anchor.
std::pair<QSslCertificate, QSslKey> makeCertificate() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    require(key, "EC key");
    X509* cert = X509_new();
    // Version field 2 is X.509 v3, which the extensions below require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from a minute before creation to an hour after it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    // Issuer equal to subject makes the certificate self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate acts as both issuer and subject for the extension values.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {
        {NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyCertSign"},
    };
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        require(extension, "certificate extension");
        // The extension is copied into the certificate, so the local one is freed right away.
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }
    require(X509_sign(cert, key, EVP_sha256()) > 0, "certificate signature");

    // The key and certificate reach Qt as PEM text.
    Bio certPem, keyPem;
    PEM_write_bio_X509(certPem.bio, cert);
    PEM_write_bio_PrivateKey(keyPem.bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    // The OpenSSL objects are freed once written; Qt reads its own copies from the PEM bytes.
    X509_free(cert);
    EVP_PKEY_free(key);
    QSslCertificate certificate(certPem.bytes(), QSsl::Pem);
    QSslKey privateKey(keyPem.bytes(), QSsl::Ec, QSsl::Pem);
    require(!certificate.isNull() && !privateKey.isNull(), "Qt reading the certificate");
    return {certificate, privateKey};
}

// Reason phrases only for the statuses the tests serve; any other status gets a generic word.
QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

Ed25519Key::Ed25519Key() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
    require(key_, "Ed25519 key");
}

Ed25519Key::~Ed25519Key() {
    EVP_PKEY_free(key_);
}

QByteArray Ed25519Key::publicKey() const {
    // An Ed25519 public key is 32 raw bytes; any other size fails require.
    QByteArray raw(32, '\0');
    std::size_t size = 32;
    require(EVP_PKEY_get_raw_public_key(key_, reinterpret_cast<unsigned char*>(raw.data()), &size) == 1 &&
                size == 32,
            "raw public key");
    return raw;
}

QByteArray Ed25519Key::sign(QByteArrayView message) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    std::size_t size = 64;
    // Ed25519 signs in one pass with no separate digest, hence the null digest arguments.
    const bool ok = EVP_DigestSignInit_ex(context, nullptr, nullptr, nullptr, nullptr, key_, nullptr) == 1 &&
                    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                                   reinterpret_cast<const unsigned char*>(message.data()),
                                   std::size_t(message.size())) == 1;
    // Freed before require, so a failed signature does not leak the context.
    EVP_MD_CTX_free(context);
    require(ok && size == 64, "Ed25519 signature");
    return signature;
}

QByteArray signedFeed(const Ed25519Key& key, const QByteArray& document) {
    return key.sign(document).toBase64() + '\n' + document;
}

HttpsTestServer::HttpsTestServer() {
    std::tie(certificate_, key_) = makeCertificate();
    // LocalHost with no port given lets the system choose a free one.
    require(listen(QHostAddress::LocalHost), "listen");
}

QUrl HttpsTestServer::url(const QString& path) const {
    return QUrl(QStringLiteral("https://localhost:%1%2").arg(serverPort()).arg(path));
}

QString HttpsTestServer::httpUrl(const QString& path) const {
    // Same port as url, but with http, for redirect targets the checker must refuse.
    return QStringLiteral("http://localhost:%1%2").arg(serverPort()).arg(path);
}

QSslConfiguration HttpsTestServer::trustingConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Adds the server's certificate to Qt's default trusted authorities.
    configuration.addCaCertificate(certificate_);
    return configuration;
}

void HttpsTestServer::incomingConnection(qintptr socketDescriptor) {
    auto* socket = new QSslSocket(this);
    // If the descriptor cannot be taken over, the socket is dropped and the connection is not
    // served.
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(certificate_);
    socket->setPrivateKey(key_);
    // Shared so the handler owns it and can gather one request's bytes across several readyRead
    // calls.
    auto request = std::make_shared<QByteArray>();
    // The socket deletes itself once the client or the server closes the connection.
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::readyRead, this, [this, socket, request] {
        *request += socket->readAll();
        // Nothing is answered until the blank line ends the headers; any request body is ignored.
        const qsizetype headerEnd = request->indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        // Counts only complete requests, which the Commerce test uses to see that one fetch was
        // made.
        ++requests_;
        // The request line reads like "GET /path HTTP/1.1"; value(1) is empty if it is malformed,
        // which then matches no path and gets a 404.
        const QList<QByteArray> requestLine = request->left(request->indexOf("\r\n")).split(' ');
        const QByteArray path = requestLine.value(1);
        request->clear();
        // Unregistered paths answer 404 with a short body.
        const Response response = responses_.value(path, Response{404, "no such feed", {}, true});

        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) +
                          "\r\nConnection: close\r\nContent-Type: text/plain\r\n";
        // Without Content-Length, the client can only find the end of the body when the connection
        // closes.
        if (response.contentLength)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
        if (response.trickle.count() > 0) {
            socket->write(head + "\r\n");
            // Parented to the socket, so the timer dies with the connection.
            auto* drip = new QTimer(socket);
            connect(drip, &QTimer::timeout, socket,
                    [socket, body = response.body, sent = qsizetype(0)]() mutable {
                        // One byte per tick; after the last byte the timer keeps firing but writes
                        // nothing, and the server never closes the connection itself.
                        if (sent < body.size()) socket->write(body.mid(sent++, 1));
                    });
            drip->start(response.trickle);
            return;
        }
        socket->write(head + "\r\n" + response.body);
        socket->disconnectFromHost();  // after everything written has been sent
    });
    // Starts the TLS handshake; readyRead then delivers the decrypted request.
    socket->startServerEncryption();
}

}  // namespace tarnwick::test
