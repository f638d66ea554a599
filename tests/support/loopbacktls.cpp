/*
 * Loads the loopback certificate and its EC private key from PEM fixtures, and can add that
 * certificate to the process-wide default TLS configuration; only configurations taken from the
 * default after that call include it.
 */
#include "loopbacktls.h"

#include <QSslConfiguration>

#include "windowrun.h"

LoopbackTls LoopbackTls::load()
{
    return {QSslCertificate(fixture(QStringLiteral("tls/loopback.crt")), QSsl::Pem),
            QSslKey(fixture(QStringLiteral("tls/loopback.key")), QSsl::Ec, QSsl::Pem)};
}

void LoopbackTls::trustByDefault() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}
