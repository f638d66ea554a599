#pragma once

#include <QSslCertificate>
#include <QSslKey>

// The tests' own certificate for 127.0.0.1 (self-signed, in fixtures/tls),
// with its key, for a TestServer that speaks https.
struct LoopbackTls
{
    QSslCertificate certificate;
    QSslKey key;

    // Reads both from the fixtures; null members when they cannot be read.
    static LoopbackTls load();
    // Adds the certificate to the framework's default trusted set, as a
    // certificate authority, so that every later https request in this
    // process accepts the server.
    void trustByDefault() const;
};
