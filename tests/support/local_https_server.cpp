/*
 * Serves canned HTTPS replies from a thread of its own: ServerThread runs a Listener whose
 * accepted sockets each become a Connection, which does the TLS handshake, reads one request head
 * and asks LocalHttpsServer::take_request for the Reply. All state that tests change or read
 * (replies, counters, last headers, the untrusted flag) lives in LocalHttpsServer behind one
 * mutex, while sockets and timers stay on the server thread. Bodies are streamed in copies as the
 * socket drains, so a long or endless body is never built in memory. The constructor blocks until
 * the thread reports its port.
 */
#include "local_https_server.h"

#include "test_pki.h"

#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <future>

namespace {

// The server keeps at most this much queued per connection; more body is written as it drains.
constexpr qint64 send_window = 256 * 1024;
// A request head larger than this is not one of ours: drop the connection.
constexpr qint64 max_request_head = 64 * 1024;

// Unknown codes still get a non-empty phrase, so the status line keeps its three fields.
QByteArray reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// One accepted connection: reads one request, answers it as the owner says, closes.
class Connection : public QObject {
public:
    Connection(LocalHttpsServer *owner, qintptr descriptor, QObject *parent)
        : QObject(parent), owner_(owner), socket_(new QSslSocket(this))
    {
        // The untrusted flag is read once per connection, so set_untrusted only affects
        // connections accepted after it.
        const bool untrusted = owner->untrusted();
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(owner->certificate(untrusted));
        tls.setPrivateKey(owner->key(untrusted));
        // The server asks no client certificate.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket_->setSslConfiguration(tls);
        connect(socket_, &QSslSocket::readyRead, this, [this] { read_request(); });
        // Both written signals feed pump(), since either the plain queue or the encrypted queue
        // draining makes room for more body.
        connect(socket_, &QSslSocket::bytesWritten, this, [this] { pump(); });
        connect(socket_, &QSslSocket::encryptedBytesWritten, this, [this] { pump(); });
        connect(socket_, &QSslSocket::disconnected, this, [this] { deleteLater(); });
        connect(socket_, &QSslSocket::errorOccurred, this, [this] {
            socket_->abort();
            deleteLater();
        });
        // On failure the connection deletes itself; socket_ goes with it as its child.
        if (!socket_->setSocketDescriptor(descriptor)) {
            deleteLater();
            return;
        }
        socket_->startServerEncryption();
    }

private:
    void read_request()
    {
        // Only one request is served per connection; bytes arriving after the head are ignored.
        if (answered_)
            return;
        head_ += socket_->readAll();
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head_.size() > max_request_head)
                socket_->abort();
            return;
        }
        answered_ = true;
        // Lines are split on '\n' and then trimmed, which drops each line's trailing '\r'.
        const QList<QByteArray> lines = head_.left(end).split('\n');
        const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
        // Only the path is kept, so a query string never changes which reply is chosen.
        const QString path = QUrl::fromEncoded(request_line.value(1)).path();
        QHash<QByteArray, QByteArray> headers;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Names are lower-cased, and a repeated header keeps only its last value.
            if (colon > 0)
                headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // take_request counts the request and returns a copy, so changing the reply later doesn't
        // alter an answer already under way.
        reply_ = owner_->take_request(path, headers);
        if (reply_.delay_ms > 0)
            QTimer::singleShot(reply_.delay_ms, this, [this] { respond(); });
        else
            respond();
    }

    void respond()
    {
        if (reply_.close_without_reply) {
            socket_->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply_.status) + ' ' +
                          reason_phrase(reply_.status) + "\r\nConnection: close\r\n";
        switch (reply_.framing) {
        case LocalHttpsServer::Framing::ContentLength:
            // The length counts every copy up front: before "[" (1 byte), a 10-byte body repeated
            // 3 times and after "]" (1 byte) give 32. A negative repeat adds nothing for the body.
            head += "Content-Length: " +
                    QByteArray::number(reply_.before.size() +
                                       reply_.body.size() * std::max<qint64>(reply_.repeat, 0) +
                                       reply_.after.size()) +
                    "\r\n";
            break;
        case LocalHttpsServer::Framing::Chunked:
            head += "Transfer-Encoding: chunked\r\n";
            break;
        case LocalHttpsServer::Framing::UntilClose:
            break;
        }
        for (const auto &[name, value] : reply_.headers)
            head += name + ": " + value + "\r\n";
        socket_->write(head + "\r\n");
        write_part(reply_.before);
        // An empty body sends no copies at all; a repeat of -1 never counts down to zero because
        // pump only decrements positive values.
        remaining_ = reply_.body.isEmpty() ? 0 : reply_.repeat;
        sending_ = true;
        pump();
    }

    // One piece of the body, as a chunk of its own when the answer is chunked.
    void write_part(const QByteArray &part)
    {
        if (part.isEmpty())
            return;
        if (reply_.framing == LocalHttpsServer::Framing::Chunked)
            socket_->write(QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n");
        else
            socket_->write(part);
    }

    // Writes more of the body while little is queued; finishes the answer after the last copy.
    void pump()
    {
        if (!sending_)
            return;
        // Copies are queued only while less than send_window is waiting, e.g. a 100 KiB body
        // writes three copies (0, 100 and 200 KiB queued before each) and then waits for the next
        // written signal.
        while (remaining_ != 0 && socket_->bytesToWrite() + socket_->encryptedBytesToWrite() < send_window) {
            write_part(reply_.body);
            if (remaining_ > 0)
                --remaining_;
        }
        if (remaining_ == 0) {
            sending_ = false;
            write_part(reply_.after);
            if (reply_.framing == LocalHttpsServer::Framing::Chunked)
                socket_->write("0\r\n\r\n");
            socket_->disconnectFromHost();  // after what is queued has been sent
        }
    }

    LocalHttpsServer *owner_;
    QSslSocket *socket_;
    QByteArray head_;
    bool answered_ = false;
    bool sending_ = false;
    LocalHttpsServer::Reply reply_;
    qint64 remaining_ = 0;
};

class Listener : public QTcpServer {
public:
    explicit Listener(LocalHttpsServer *owner) : owner_(owner) {}

protected:
    // Connections are children of the listener, so they are destroyed with it when
    // ServerThread::run returns.
    void incomingConnection(qintptr descriptor) override { new Connection(owner_, descriptor, this); }

private:
    LocalHttpsServer *owner_;
};

// Runs the listener and its connections in an event loop of its own until quit().
class ServerThread : public QThread {
public:
    ServerThread(LocalHttpsServer *owner, std::promise<quint16> port) : owner_(owner), port_(std::move(port))
    {}

protected:
    void run() override
    {
        Listener listener(owner_);
        // Port 0 lets the system choose a free port.
        const bool ok = listener.listen(QHostAddress::LocalHost, 0);
        // The promise is fulfilled on both paths, so the constructor waiting on the future never
        // blocks forever; 0 means not listening.
        port_.set_value(ok ? listener.serverPort() : 0);
        // The event loop runs until the destructor calls quit(); the listener lives on this
        // thread's stack, so its sockets and timers belong to this thread.
        if (ok)
            exec();
    }

private:
    LocalHttpsServer *owner_;
    std::promise<quint16> port_;
};

}  // namespace

LocalHttpsServer::LocalHttpsServer(const TestPki &pki)
    : cert_(pki.server_certificate()), untrusted_cert_(pki.untrusted_certificate()), key_(pki.server_key()),
      untrusted_key_(pki.untrusted_key())
{
    std::promise<quint16> port;
    std::future<quint16> listening = port.get_future();
    thread_ = std::make_unique<ServerThread>(this, std::move(port));
    thread_->start();
    // Blocks until the thread has tried to listen; port_ is written once, here, before any test
    // reads it.
    port_ = listening.get();
}

LocalHttpsServer::~LocalHttpsServer()
{
    // Pending delays and endless bodies die with their connections when the loop ends.
    thread_->quit();
    // Waiting keeps the server alive until its thread has finished using `this`.
    thread_->wait();
}

QUrl LocalHttpsServer::url(const QString &path) const
{
    // The path is appended as given, so it should begin with '/'.
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path));
}

void LocalHttpsServer::set_reply(const QString &path, const Reply &reply)
{
    QMutexLocker lock(&mutex_);
    replies_.insert(path, reply);
}

void LocalHttpsServer::set_body(const QString &path, const QByteArray &body, int status)
{
    Reply r;
    r.status = status;
    r.body = body;
    set_reply(path, r);
}

void LocalHttpsServer::set_redirect(const QString &path, const QByteArray &location, int status)
{
    Reply r;
    r.status = status;
    if (!location.isEmpty())
        r.headers = {{"Location", location}};
    set_reply(path, r);
}

void LocalHttpsServer::set_untrusted(bool untrusted)
{
    QMutexLocker lock(&mutex_);
    untrusted_ = untrusted;
}

int LocalHttpsServer::request_count(const QString &path) const
{
    QMutexLocker lock(&mutex_);
    return counts_.value(path);
}

int LocalHttpsServer::total_requests() const
{
    QMutexLocker lock(&mutex_);
    return total_;
}

QHash<QByteArray, QByteArray> LocalHttpsServer::last_request_headers() const
{
    QMutexLocker lock(&mutex_);
    return last_headers_;
}

LocalHttpsServer::Reply LocalHttpsServer::take_request(const QString &path,
                                                       const QHash<QByteArray, QByteArray> &headers)
{
    QMutexLocker lock(&mutex_);
    ++counts_[path];
    ++total_;
    last_headers_ = headers;
    // Every request is counted, even those that fall back to the 404 reply below.
    const auto it = replies_.constFind(path);
    if (it != replies_.constEnd())
        return *it;
    Reply not_found;
    not_found.status = 404;
    not_found.body = "not found\n";
    return not_found;
}

bool LocalHttpsServer::untrusted() const
{
    QMutexLocker lock(&mutex_);
    return untrusted_;
}

QSslCertificate LocalHttpsServer::certificate(bool untrusted) const
{
    // Certificates and keys are const and set in the constructor, so they are read without the
    // mutex.
    return untrusted ? untrusted_cert_ : cert_;
}

QSslKey LocalHttpsServer::key(bool untrusted) const
{
    return untrusted ? untrusted_key_ : key_;
}
