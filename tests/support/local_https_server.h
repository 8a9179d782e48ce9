#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <memory>

class QThread;
class TestPki;

// A real HTTPS server on 127.0.0.1 (an ephemeral port) with canned replies per path, running on
// its own thread so that a test may block in HttpsClient::get() on its main thread. HTTP/1.1, one
// request per connection, always "Connection: close". Replies, counters and the certificate choice
// may be read and changed from any thread while it runs.
class LocalHttpsServer {
public:
    enum class Framing {
        ContentLength,  // Content-Length header
        Chunked,        // Transfer-Encoding: chunked
        UntilClose,     // no length at all: the body ends when the connection closes
    };

    struct Reply {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;  // besides the framing and Connection headers
        QByteArray body;
        // The body is sent `repeat` times over, written as the socket drains, so that a huge
        // answer never sits in memory; -1 sends it forever (use Chunked or UntilClose).
        qint64 repeat = 1;
        // Sent once before the first copy of the body and once after the last: the brackets
        // around a long JSON array of the same item.
        QByteArray before;
        QByteArray after;
        Framing framing = Framing::ContentLength;
        int delay_ms = 0;                  // wait this long after the request before answering
        bool close_without_reply = false;  // read the request, then close the connection
    };

    // Serves the PKI's server certificate, or its untrusted one after set_untrusted(true).
    explicit LocalHttpsServer(const TestPki &pki);
    ~LocalHttpsServer();
    LocalHttpsServer(const LocalHttpsServer &) = delete;
    LocalHttpsServer &operator=(const LocalHttpsServer &) = delete;

    bool listening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QUrl url(const QString &path) const;  // https://127.0.0.1:<port><path>

    // `path` is the request's path without its query. A path without a reply gets 404.
    void set_reply(const QString &path, const Reply &reply);
    void set_body(const QString &path, const QByteArray &body, int status = 200);
    // An empty location sends no Location header at all.
    void set_redirect(const QString &path, const QByteArray &location, int status = 302);
    void set_untrusted(bool untrusted);  // applies to connections accepted afterwards

    int request_count(const QString &path) const;
    int total_requests() const;
    // Headers of the most recent request, names in lower case.
    QHash<QByteArray, QByteArray> last_request_headers() const;

    // Used by the server thread: counts the request and gives the reply to send.
    Reply take_request(const QString &path, const QHash<QByteArray, QByteArray> &headers);
    bool untrusted() const;
    QSslCertificate certificate(bool untrusted) const;
    QSslKey key(bool untrusted) const;

private:
    mutable QMutex mutex_;
    QHash<QString, Reply> replies_;
    QHash<QString, int> counts_;
    int total_ = 0;
    QHash<QByteArray, QByteArray> last_headers_;
    bool untrusted_ = false;

    const QSslCertificate cert_, untrusted_cert_;
    const QSslKey key_, untrusted_key_;
    quint16 port_ = 0;
    std::unique_ptr<QThread> thread_;
};
