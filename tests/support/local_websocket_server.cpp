#include "local_websocket_server.h"

#include "test_pki.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <future>

// The listener and its connections, on the server's own thread.
class WebSocketServerCore : public QTcpServer {
public:
    WebSocketServerCore(LocalWebSocketServer *owner, const QSslCertificate &cert, const QSslKey &key)
        : owner_(owner), cert_(cert), key_(key),
          handshaker_(QStringLiteral("lumaroo-test"), QWebSocketServer::SecureMode)
    {
        connect(&handshaker_, &QWebSocketServer::newConnection, this, [this] {
            // Drains every pending connection, since one signal may stand for several.
            while (QWebSocket *ws = handshaker_.nextPendingConnection())
                adopt(ws);
        });
    }

    void send_text(const QByteArray &utf8, int times)
    {
        const QString text = QString::fromUtf8(utf8);
        for (const Client &c : clients_)
            for (int i = 0; i < times && c.ws; ++i)
                c.ws->sendTextMessage(text);
    }

    // Written straight to the TLS socket, so QWebSocket never checks the payload's encoding.
    void send_raw_text_frame(const QByteArray &payload) { write_raw(frame_of(0x1, true, payload)); }

    void send_fragments(const QByteArray &utf8, const QList<qsizetype> &cuts)
    {
        // One text frame (opcode 1) up to the first cut, continuation frames
        // (opcode 0) after it, FIN on the last only; all written at once, so
        // that the client gets them back to back.
        QByteArray frames;
        qsizetype from = 0;
        for (qsizetype i = 0; i <= cuts.size(); ++i) {
            // Clamping keeps each cut between the previous one and the end: for 10 bytes and cuts
            // {3, 7} the frames carry [0,3), [3,7) and [7,10); a cut lower than the previous one
            // gives an empty fragment, and no cuts give one final text frame.
            const qsizetype to = i < cuts.size() ? std::clamp(cuts[i], from, utf8.size()) : utf8.size();
            frames +=
                frame_of(i == 0 ? 0x1 : 0x0, i == cuts.size(), QByteArrayView(utf8).sliced(from, to - from));
            from = to;
        }
        write_raw(frames);
    }

    void send_huge_frame(qint64 bytes)
    {
        // All characters are ASCII, so `bytes` characters make exactly `bytes` UTF-8 bytes, quotes
        // included.
        QString text(bytes - 2, u'x');
        text.prepend(u'"');
        text.append(u'"');
        for (const Client &c : clients_)
            if (c.ws)
                c.ws->sendTextMessage(text);
    }

    void flood(const QByteArray &frame, int per_second, int seconds)
    {
        // Ten batches a second are as good as evenly spread for the client.
        auto *timer = new QTimer(this);
        const int total = per_second * seconds;
        // For 50 frames a second over 2 seconds: total 100, batch 5, one batch every 100 ms for 20
        // ticks. The count lives in the owner, which resets it before queuing this call.
        const int batch = std::max(1, per_second / 10);
        connect(timer, &QTimer::timeout, this, [this, timer, frame, total, batch] {
            for (int i = 0; i < batch && owner_->flood_sent_ < total; ++i) {
                QByteArray numbered = frame;
                // Each frame's number is zero-padded to eight digits, e.g. 42 becomes "00000042".
                numbered.replace("%1", QByteArray::number(owner_->flood_sent_.load()).rightJustified(8, '0'));
                send_text(numbered, 1);
                ++owner_->flood_sent_;
            }
            if (owner_->flood_sent_ >= total)
                timer->deleteLater();
        });
        timer->start(100);
    }

    void drop_connections()
    {
        for (const Client &c : clients_)
            if (c.ws)
                c.ws->abort();
        for (const QPointer<QSslSocket> &s : idle_)
            if (s)
                s->abort();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Counted before the descriptor is checked, so failed adoptions still count as accepted.
        ++owner_->accepted_;
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        if (owner_->mode() == LocalWebSocketServer::Mode::NoHandshake) {
            // In NoHandshake mode TLS is never started; the socket is only kept so
            // drop_connections can abort it.
            idle_ << socket;
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            return;
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(cert_);
        tls.setPrivateKey(key_);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->setSslConfiguration(tls);
        const bool deaf = owner_->mode() == LocalWebSocketServer::Mode::Deaf;
        connect(socket, &QSslSocket::encrypted, this, [this, socket, deaf] {
            // Keyed by the client's port so adopt() can match the QWebSocket, which reports the
            // same peer port, with the TLS socket under it.
            pending_.insert(socket->peerPort(), {socket, deaf});
            handshaker_.handleConnection(socket);
        });
        connect(socket, &QSslSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError e) {
            // A normal close from the client is left to the disconnected path.
            if (e != QAbstractSocket::RemoteHostClosedError)
                socket->abort();
        });
        socket->startServerEncryption();
    }

private:
    // RFC 6455 framing: FIN and the opcode, then the length in 7 bits, or 126
    // and 16 bits, or 127 and 64 bits; a server sends no mask.
    static QByteArray frame_of(int opcode, bool fin, QByteArrayView payload)
    {
        QByteArray frame;
        frame.append(char((fin ? 0x80 : 0x00) | opcode));
        const quint64 n = quint64(payload.size());
        // A 300-byte payload, for example, gets 126 and then 0x01 0x2C as its length.
        if (n < 126) {
            frame.append(char(n));
        } else if (n <= 0xffff) {
            frame.append(char(126));
            frame.append(char(n >> 8));
            frame.append(char(n & 0xff));
        } else {
            frame.append(char(127));
            for (int shift = 56; shift >= 0; shift -= 8)
                frame.append(char((n >> shift) & 0xff));
        }
        frame.append(payload);
        return frame;
    }

    void write_raw(const QByteArray &bytes)
    {
        // Clients without a matched TLS socket get no hand-built frames.
        for (const Client &c : clients_)
            if (c.raw)
                c.raw->write(bytes);
    }

    struct Client {
        QPointer<QWebSocket> ws;
        QPointer<QSslSocket> raw;  // the TLS socket under it, for frames put together by hand
    };
    struct Pending {
        QPointer<QSslSocket> raw;
        bool deaf = false;
    };

    void adopt(QWebSocket *ws)
    {
        ++owner_->handshakes_;
        ++owner_->open_;
        ws->setParent(this);
        // The huge frame goes out as one frame, not split.
        ws->setOutgoingFrameSize(64 * 1024 * 1024);
        // An unmatched port yields a default Pending: no raw socket and not deaf.
        const Pending pending = pending_.take(ws->peerPort());
        if (pending.deaf && pending.raw)
            // Nothing more is read: the client's pings are never answered.
            QObject::disconnect(pending.raw, &QIODevice::readyRead, nullptr, nullptr);
        clients_ << Client{ws, pending.raw};
        connect(ws, &QWebSocket::disconnected, this, [this, ws] {
            --owner_->open_;
            // Also drops any entry whose socket was already deleted.
            clients_.removeIf([ws](const Client &c) { return c.ws == ws || !c.ws; });
            ws->deleteLater();
        });
    }

    LocalWebSocketServer *owner_;
    const QSslCertificate cert_;
    const QSslKey key_;
    QWebSocketServer handshaker_;
    QHash<quint16, Pending> pending_;
    QList<Client> clients_;
    QList<QPointer<QSslSocket>> idle_;
};

namespace {

class ServerThread : public QThread {
public:
    ServerThread(LocalWebSocketServer *owner, const TestPki &pki,
                 std::promise<std::pair<quint16, WebSocketServerCore *>> ready)
        : owner_(owner), cert_(pki.server_certificate()), key_(pki.server_key()), ready_(std::move(ready))
    {}

protected:
    void run() override
    {
        // The core lives on this thread's stack, so its pointer handed out below stays valid only
        // while the event loop runs.
        WebSocketServerCore core(owner_, cert_, key_);
        const bool ok = core.listen(QHostAddress::LocalHost, 0);
        ready_.set_value({ok ? core.serverPort() : quint16(0), &core});
        if (ok)
            exec();
    }

private:
    LocalWebSocketServer *owner_;
    QSslCertificate cert_;
    QSslKey key_;
    std::promise<std::pair<quint16, WebSocketServerCore *>> ready_;
};

}  // namespace

LocalWebSocketServer::LocalWebSocketServer(const TestPki &pki)
{
    std::promise<std::pair<quint16, WebSocketServerCore *>> ready;
    auto started = ready.get_future();
    thread_ = std::make_unique<ServerThread>(this, pki, std::move(ready));
    thread_->start();
    // Blocks until the thread has tried to listen; port_ is 0 if it failed.
    std::tie(port_, core_) = started.get();
}

LocalWebSocketServer::~LocalWebSocketServer()
{
    thread_->quit();
    thread_->wait();
}

QUrl LocalWebSocketServer::url() const
{
    return QUrl(QStringLiteral("wss://127.0.0.1:%1/v2/ws").arg(port_));
}

void LocalWebSocketServer::send_text(const QByteArray &utf8, int times)
{
    // The core as context object makes the lambda run on the server thread, where its sockets
    // live.
    QMetaObject::invokeMethod(core_, [core = core_, utf8, times] { core->send_text(utf8, times); });
}

void LocalWebSocketServer::send_raw_text_frame(const QByteArray &payload)
{
    QMetaObject::invokeMethod(core_, [core = core_, payload] { core->send_raw_text_frame(payload); });
}

void LocalWebSocketServer::send_fragments(const QByteArray &utf8, const QList<qsizetype> &cuts)
{
    QMetaObject::invokeMethod(core_, [core = core_, utf8, cuts] { core->send_fragments(utf8, cuts); });
}

void LocalWebSocketServer::send_in_fragments(const QByteArray &utf8, int count)
{
    // Cut every size/count bytes, wherever that falls: inside characters too.
    QList<qsizetype> cuts;
    for (int i = 1; i < count; ++i)
        cuts << utf8.size() * i / count;
    send_fragments(utf8, cuts);
}

void LocalWebSocketServer::send_huge_frame(qint64 bytes)
{
    QMetaObject::invokeMethod(core_, [core = core_, bytes] { core->send_huge_frame(bytes); });
}

void LocalWebSocketServer::flood(const QByteArray &frame, int per_second, int seconds)
{
    // Reset here, before the call is queued, so flood_sent() reads 0 as soon as flood() returns.
    flood_sent_ = 0;
    QMetaObject::invokeMethod(
        core_, [core = core_, frame, per_second, seconds] { core->flood(frame, per_second, seconds); });
}

void LocalWebSocketServer::drop_connections()
{
    QMetaObject::invokeMethod(core_, [core = core_] { core->drop_connections(); });
}
