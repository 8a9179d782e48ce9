#pragma once

#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QUrl>

// A request to one of the services the program talks to, over HTTPS or a
// secure WebSocket alike: its TLS configuration verifies the peer's certificate
// against the system's store plus `extra_ca` (a test's own CA; there is
// deliberately no way to switch verification off), and its User-Agent names
// Lumaroo and its version.
QNetworkRequest service_request(const QUrl &url, const QList<QSslCertificate> &extra_ca);
