#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <functional>

// What one GET brought back. A reply that is not ok() carries no body. An ok() reply carries the
// body whatever the HTTP status (services answer errors in JSON too), with `status` set.
struct HttpsReply {
    enum class Error {
        None,
        Connect,      // refused, unreachable, closed before a full reply
        Timeout,      // the whole exchange took longer than allowed
        Tls,          // certificate not trusted or handshake failed
        TooLarge,     // body over the cap
        BadRedirect,  // redirect to anything but https, or without a target
        TooManyRedirects,
        Other,  // not an https URL, or anything else
    };
    Error error = Error::Other;
    int status = 0;  // HTTP status of the last response
    QByteArray body;

    bool ok() const { return error == Error::None; }
};

// Blocking HTTPS GET for worker threads: certificate verification always on,
// redirects followed only from https to https, a Lumaroo User-Agent. Safe to
// call from several threads at once; each call makes its own connection.
class HttpsClient {
public:
    // extra_ca: certificates trusted on top of the system's store (a test's own
    // CA). There is deliberately no way to switch verification off.
    explicit HttpsClient(QList<QSslCertificate> extra_ca = {});

    // The whole exchange, redirects included, is bounded by timeout_ms; a body
    // longer than max_body bytes fails without being kept in memory.
    HttpsReply get(const QUrl &url, int timeout_ms, qint64 max_body, int max_redirects = 5) const;

    // The same GET, its body handed to `take` piece by piece as it arrives
    // instead of kept (the reply carries none). `take` returns false once it
    // wants no more, which ends the exchange there, as a success; max_body
    // bounds what is read all the same.
    using BodySink = std::function<bool(QByteArrayView piece)>;
    HttpsReply get_streamed(const QUrl &url, int timeout_ms, qint64 max_body, const BodySink &take,
                            int max_redirects = 5) const;

    // The certificates trusted on top of the system's store, for other
    // connections to the same services (the earthquake service's WebSocket).
    const QList<QSslCertificate> &extra_ca() const { return extra_ca_; }

private:
    HttpsReply exchange(const QUrl &url, int timeout_ms, qint64 max_body, const BodySink *sink,
                        int max_redirects) const;

    QList<QSslCertificate> extra_ca_;
};
