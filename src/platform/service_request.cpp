/*
 * Builds a request whose TLS configuration verifies the peer against the default CA certificates
 * plus any in `extra_ca`, and whose User-Agent carries the program's version.
 */
#include "platform/service_request.h"

#include <QSslConfiguration>
#include <QSslSocket>

QNetworkRequest service_request(const QUrl &url, const QList<QSslCertificate> &extra_ca)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // An empty list leaves the default configuration's certificates unchanged.
    if (!extra_ca.isEmpty())
        tls.addCaCertificates(extra_ca);

    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Lumaroo/" LUMAROO_VERSION));
    return request;
}
