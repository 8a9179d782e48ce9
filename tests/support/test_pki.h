#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// Certificates made with the `openssl` command when a test starts, so none expire in the tree:
// a test CA, a server certificate for 127.0.0.1 and localhost signed by it, and a self-signed
// server certificate that no client trusts. EC P-256 keys keep it fast. The files live in a
// temporary directory only while they are made; everything is held in memory afterwards.
class TestPki {
public:
    TestPki();

    bool ok() const { return error_.isEmpty(); }
    QString error() const { return error_; }  // what failed, for QVERIFY2

    QSslCertificate ca_certificate() const { return ca_; }  // hand to HttpsClient({...})
    QSslCertificate server_certificate() const { return server_cert_; }
    QSslKey server_key() const { return server_key_; }
    QSslCertificate untrusted_certificate() const { return untrusted_cert_; }
    QSslKey untrusted_key() const { return untrusted_key_; }

private:
    QString error_;
    QSslCertificate ca_;
    QSslCertificate server_cert_;
    QSslKey server_key_;
    QSslCertificate untrusted_cert_;
    QSslKey untrusted_key_;
};
