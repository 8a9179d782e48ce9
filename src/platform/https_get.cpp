#include "platform/https_get.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <limits>
#include <memory>

namespace {

// Qt reads at most this much from the socket ahead of us, so a body over the cap never sits in
// memory beyond the cap plus this.
constexpr qint64 read_ahead_bytes = 64 * 1024;

bool is_redirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Errors Qt reports for a complete HTTP answer with a 4xx/5xx status: the caller still gets the
// body and the status. With a 2xx status the same codes mean a broken body (bad compression).
bool is_http_status_error(QNetworkReply::NetworkError e)
{
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
           e == QNetworkReply::ProtocolInvalidOperationError ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

HttpsReply::Error map_network_error(QNetworkReply::NetworkError e)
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
    default:
        return HttpsReply::Error::Other;
    }
}

struct HopResult {
    HttpsReply reply;
    QUrl location;  // set only for a redirect
    bool redirect = false;
};

// One request/response on `nam`, bounded by `deadline`. Everything it creates is gone when it
// returns.
HopResult fetch_once(QNetworkAccessManager &nam, const QNetworkRequest &request, QDeadlineTimer deadline,
                     qint64 max_body)
{
    HopResult out;
    // Deleted here and now rather than with deleteLater(): the calling thread may end right
    // after get() and never run another event loop.
    std::unique_ptr<QNetworkReply> reply(nam.get(request));
    reply->setReadBufferSize(std::min(read_ahead_bytes, max_body + 1));

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timed_out = false;
    bool too_large = false;
    bool stopped_at_headers = false;
    QByteArray body;

    // Appends what has arrived; false once the body is over the cap.
    auto take_available = [&] {
        body += reply->read(std::min(reply->bytesAvailable(), max_body + 1 - body.size()));
        return body.size() <= max_body;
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
        if (is_redirect(status)) {
            // The target is all we need from a redirect; its body is not read.
            out.redirect = true;
            stopped_at_headers = true;
            out.reply.status = status;
            const QByteArray location = reply->rawHeader("Location");
            if (!location.isEmpty())
                out.location = reply->url().resolved(QUrl::fromEncoded(location.trimmed()));
            stop();
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > max_body) {
            too_large = true;
            stop();
        }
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
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);

    timer.start(int(std::max<qint64>(0, deadline.remainingTime())));
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    if (!out.reply.status)
        out.reply.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timed_out) {
        out.redirect = false;
        out.reply.error = HttpsReply::Error::Timeout;
        return out;
    }
    if (too_large) {
        out.reply.error = HttpsReply::Error::TooLarge;
        return out;
    }
    if (stopped_at_headers) {
        out.reply.error = HttpsReply::Error::None;
        return out;
    }
    if (reply->bytesAvailable() > 0 && !take_available()) {
        out.reply.error = HttpsReply::Error::TooLarge;
        return out;
    }
    const QNetworkReply::NetworkError e = reply->error();
    if (e == QNetworkReply::NoError || (is_http_status_error(e) && out.reply.status >= 400)) {
        out.reply.error = HttpsReply::Error::None;
        out.reply.body = std::move(body);
    } else {
        out.reply.error = map_network_error(e);
    }
    return out;
}

}  // namespace

HttpsClient::HttpsClient(QList<QSslCertificate> extra_ca) : extra_ca_(std::move(extra_ca)) {}

HttpsReply HttpsClient::get(const QUrl &url, int timeout_ms, qint64 max_body, int max_redirects) const
{
    HttpsReply result;
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty() || max_body < 0) {
        result.error = HttpsReply::Error::Other;
        return result;
    }
    const QDeadlineTimer deadline(std::max(0, timeout_ms));
    max_body = std::min(max_body, std::numeric_limits<qint64>::max() - 1);  // room for the one byte past it

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extra_ca_.isEmpty())
        tls.addCaCertificates(extra_ca_);

    {
        // A manager per call: it belongs to the calling thread, which may be any worker, and several
        // calls never share state.
        QNetworkAccessManager nam;
        nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        nam.setStrictTransportSecurityEnabled(false);

        QUrl current = url;
        for (int hops = 0;; ++hops) {
            QNetworkRequest request(current);
            request.setSslConfiguration(tls);
            request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Lumaroo/" LUMAROO_VERSION));
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
            // The read-ahead limit that keeps the body cap cheap is honoured on HTTP/1.1.
            request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

            HopResult hop = fetch_once(nam, request, deadline, max_body);
            if (!hop.redirect || hop.reply.error != HttpsReply::Error::None) {
                result = std::move(hop.reply);
                break;
            }
            result.status = hop.reply.status;
            if (!hop.location.isValid() || hop.location.scheme() != QLatin1String("https") ||
                hop.location.host().isEmpty()) {
                result.error = HttpsReply::Error::BadRedirect;
                break;
            }
            if (hops >= max_redirects) {
                result.error = HttpsReply::Error::TooManyRedirects;
                break;
            }
            current = hop.location;
        }
    }
    // Whatever Qt's network objects left for deferred deletion goes now, in case this thread
    // never runs an event loop again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!result.ok())
        result.body.clear();
    return result;
}
