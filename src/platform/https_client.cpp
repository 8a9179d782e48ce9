#include "platform/https_client.h"

#include "platform/service_request.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Qt reads at most this much from the socket ahead of us, so a body over the cap never sits in
// memory beyond the cap plus this.
constexpr qint64 read_ahead_bytes = 64 * 1024;

// The statuses Qt follows under a redirect policy: their bodies are never handed to us.
bool is_followed_redirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// Errors Qt reports for a complete HTTP answer with a 4xx/5xx status: the caller still gets the
// body and the status. With a 2xx status the same codes mean a broken body (bad compression).
bool is_http_status_error(QNetworkReply::NetworkError e)
{
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
           e == QNetworkReply::ProtocolInvalidOperationError ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

// `status` is that of the last response, which tells a refused redirect from other failures.
HttpsReply::Error map_network_error(QNetworkReply::NetworkError e, int status)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpsReply::Error::Connect;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpsReply::Error::Timeout;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpsReply::Error::Tls;
    case QNetworkReply::TooManyRedirectsError:
        return HttpsReply::Error::TooManyRedirects;
    case QNetworkReply::InsecureRedirectError:
        return HttpsReply::Error::BadRedirect;
    case QNetworkReply::ProtocolUnknownError:
        // What Qt says of a redirect without a Location it can parse, or to a scheme other than
        // http and https.
        return is_followed_redirect(status) ? HttpsReply::Error::BadRedirect : HttpsReply::Error::Other;
    default:
        return HttpsReply::Error::Other;
    }
}

// The whole exchange for `request`, redirects included, bounded by timeout_ms. The body is kept
// in the reply, or handed to `sink` when there is one. Everything it creates is gone when it
// returns.
HttpsReply fetch(const QNetworkRequest &request, int timeout_ms, qint64 max_body,
                 const HttpsClient::BodySink *sink)
{
    HttpsReply out;
    const qint64 read_ahead = std::min(read_ahead_bytes, max_body + 1);

    // A manager per call: it belongs to the calling thread, which may be any worker, and several
    // calls never share state.
    QNetworkAccessManager nam;
    // Otherwise a host remembered from an earlier Strict-Transport-Security header would turn a
    // redirect to http into https, and the same URL would fail or not depending on history.
    nam.setStrictTransportSecurityEnabled(false);

    // Deleted here and now rather than with deleteLater(): the calling thread may end right
    // after get() and never run another event loop.
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    reply->setReadBufferSize(read_ahead);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timed_out = false;
    bool too_large = false;
    bool enough = false;  // the sink wants no more
    QByteArray body;
    qint64 received = 0;

    // Takes what has arrived; false once the body is over the cap. A sink is
    // handed what lies within the cap first: it may want no more than that,
    // however much more arrived at once.
    auto take_available = [&] {
        const QByteArray piece = reply->read(std::min(reply->bytesAvailable(), max_body + 1 - received));
        const qsizetype within = qsizetype(std::min<qint64>(piece.size(), max_body - received));
        received += piece.size();
        if (sink && within > 0 && !(*sink)(QByteArrayView(piece).first(within))) {
            enough = true;
            return true;
        }
        if (received > max_body)
            return false;
        if (!sink)
            body += piece;
        return true;
    };
    auto stop = [&] {
        reply->disconnect(&loop);
        reply->abort();
        loop.quit();
    };

    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timed_out = true;
        stop();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (is_followed_redirect(status)) {
            // Qt reads a redirect's body to its end and drops it before it follows. Nothing of it
            // reaches us to be read, so a bounded read-ahead would stall it until the timeout.
            reply->setReadBufferSize(0);
            return;
        }
        // A body said to be over the cap is refused unread, unless it goes to a sink, which may
        // want no more than its start.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!sink && length.isValid() && length.toLongLong() > max_body) {
            too_large = true;
            stop();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&] {
        // Queued, this runs once Qt has set up the next hop and before anything of it arrives.
        QMetaObject::invokeMethod(
            &loop,
            [&] {
                // Qt counts the dropped redirect body as read-ahead of ours and, at our first read,
                // would hand that count to the next hop as room to read further ahead. A read while
                // the buffer is unlimited clears the count without handing it on.
                char none;
                reply->read(&none, 1);
                // Qt starts each hop with a fresh reader that knows no read-ahead limit; sent now,
                // the limit reaches it right behind its start, as it does on the first hop.
                reply->setReadBufferSize(read_ahead);
            },
            Qt::QueuedConnection);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        // Never take more than one byte past the cap: that byte is enough to know it is over.
        // Bytes counted here are after Qt's gzip/deflate decoding.
        while (reply->bytesAvailable() > 0) {
            if (!take_available()) {
                too_large = true;
                stop();
                return;
            }
            if (enough) {
                stop();
                return;
            }
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);

    timer.start(std::max(0, timeout_ms));
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (enough) {
        out.error = HttpsReply::Error::None;
    } else if (timed_out) {
        out.error = HttpsReply::Error::Timeout;
    } else if (too_large || (reply->bytesAvailable() > 0 && !take_available())) {
        out.error = HttpsReply::Error::TooLarge;
    } else {
        const QNetworkReply::NetworkError e = reply->error();
        if (e == QNetworkReply::NoError || (is_http_status_error(e) && out.status >= 400)) {
            out.error = HttpsReply::Error::None;
            out.body = std::move(body);
        } else {
            out.error = map_network_error(e, out.status);
        }
    }
    return out;
}

}  // namespace

HttpsClient::HttpsClient(QList<QSslCertificate> extra_ca) : extra_ca_(std::move(extra_ca)) {}

HttpsReply HttpsClient::get(const QUrl &url, int timeout_ms, qint64 max_body, int max_redirects) const
{
    return exchange(url, timeout_ms, max_body, nullptr, max_redirects);
}

HttpsReply HttpsClient::get_streamed(const QUrl &url, int timeout_ms, qint64 max_body, const BodySink &take,
                                     int max_redirects) const
{
    return exchange(url, timeout_ms, max_body, &take, max_redirects);
}

HttpsReply HttpsClient::exchange(const QUrl &url, int timeout_ms, qint64 max_body, const BodySink *sink,
                                 int max_redirects) const
{
    HttpsReply result;
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty() || max_body < 0) {
        result.error = HttpsReply::Error::Other;
        return result;
    }
    max_body = std::min(max_body, std::numeric_limits<qint64>::max() - 1);  // room for the one byte past it

    // Qt carries the request with all of these, its TLS configuration and
    // User-Agent included, to every hop it follows.
    QNetworkRequest request = service_request(url, extra_ca_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(max_redirects);
    // The read-ahead limit that keeps the body cap cheap is honoured on HTTP/1.1.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    result = fetch(request, timeout_ms, max_body, sink);
    // Whatever Qt's network objects left for deferred deletion goes now, in case this thread
    // never runs an event loop again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
