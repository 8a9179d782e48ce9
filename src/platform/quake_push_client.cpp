#include "platform/quake_push_client.h"

#include "platform/service_request.h"
#include "platform/websocket_handshake.h"
#include "platform/websocket_reader.h"
#include "quake/quake_message.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>

namespace {

// An answer to the handshake whose head runs longer than this is not a
// WebSocket server's.
constexpr qsizetype k_max_answer_head = 16 * 1024;
// Read from the socket this much at a time: what is read is taken apart at
// once, so little more than the message in progress is ever held.
constexpr qint64 k_read_chunk = 64 * 1024;
// Pongs and closes waiting to be written: a peer that sends pings but reads
// nothing is given up before they pile up.
constexpr qint64 k_max_unwritten = 1024 * 1024;

// Opcodes of the control frames a client sends (RFC 6455, section 5.5).
constexpr int k_close = 0x8;
constexpr int k_ping = 0x9;
constexpr int k_pong = 0xa;

}  // namespace

QuakePushClient::QuakePushClient(QUrl url, QList<QSslCertificate> extra_ca, PushTimings timings,
                                 QObject *parent)
    : QObject(parent), url_(std::move(url)), extra_ca_(std::move(extra_ca)), timings_(timings),
      retry_timer_(this), keepalive_timer_(this)
{
    retry_timer_.setSingleShot(true);
    connect(&retry_timer_, &QTimer::timeout, this, [this] { open_now(); });
    // Checked at a third of the dead time at the latest, so a dead connection is
    // given up at most a third late.
    keepalive_timer_.setInterval(std::max(1, std::min(timings_.ping_ms, timings_.dead_ms / 3)));
    connect(&keepalive_timer_, &QTimer::timeout, this, [this] { keep_alive(); });
}

QuakePushClient::~QuakePushClient()
{
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

void QuakePushClient::start()
{
    if (started_)
        return;
    started_ = true;
    keepalive_timer_.start();
    open_now();
}

bool QuakePushClient::is_open() const
{
    return open_;
}

void QuakePushClient::drop_socket()
{
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
        socket_ = nullptr;
    }
    open_ = false;
    closing_ = false;
    answer_.clear();
    reader_.reset();
}

void QuakePushClient::open_now()
{
    drop_socket();
    socket_ = new QSslSocket(this);

    const QNetworkRequest request = service_request(url_, extra_ca_);
    socket_->setSslConfiguration(request.sslConfiguration());
    QByteArray nonce;
    for (int i = 0; i < 4; ++i) {
        const quint32 word = QRandomGenerator::system()->generate();
        nonce.append(reinterpret_cast<const char *>(&word), sizeof word);
    }
    key_ = nonce.toBase64();
    QList<QPair<QByteArray, QByteArray>> headers;
    for (const QByteArray &name : request.rawHeaderList())
        headers.append({name, request.rawHeader(name)});
    const QByteArray hello = websocket_request(url_, key_, headers);

    connect(socket_, &QSslSocket::encrypted, this, [this, hello] { socket_->write(hello); });
    connect(socket_, &QSslSocket::readyRead, this, [this] { read_available(); });
    connect(socket_, &QSslSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState state) { on_state(state); });
    since_heard_.start();
    // The certificate is checked against the URL's host.
    socket_->connectToHostEncrypted(url_.host(), quint16(url_.port(443)));
}

void QuakePushClient::read_available()
{
    const QPointer<QSslSocket> socket = socket_;
    while (socket && socket == socket_ && socket->bytesAvailable() > 0) {
        QByteArray bytes = socket->read(k_read_chunk);
        if (closing_)
            continue;  // what follows a close is not read
        if (!reader_ && !take_answer(bytes))
            continue;
        take_frames(bytes);
    }
}

bool QuakePushClient::take_answer(QByteArray &bytes)
{
    answer_ += bytes;
    bytes.clear();
    const qsizetype end = websocket_answer_end(answer_);
    if (end < 0) {
        if (answer_.size() > k_max_answer_head)
            close_now(0);
        return false;
    }
    if (end > k_max_answer_head || !websocket_accepted(QByteArrayView(answer_).first(end), key_)) {
        close_now(0);
        return false;
    }
    bytes = answer_.sliced(end);
    answer_ = QByteArray();
    reader_ = std::make_unique<WebSocketReader>(k_max_push_frame, k_max_push_fragments);
    open_ = true;
    ++connections_;
    since_open_.start();
    Q_EMIT opened();
    note_heard();
    return true;
}

void QuakePushClient::take_frames(QByteArrayView bytes)
{
    const QPointer<QSslSocket> socket = socket_;
    while (!bytes.isEmpty() && socket && socket == socket_ && !closing_) {
        std::optional<WebSocketReader::Event> event = reader_->next(bytes);
        if (!event)
            return;
        switch (event->kind) {
        case WebSocketReader::Kind::Text:
            note_heard();
            Q_EMIT text_received(event->payload);
            break;
        case WebSocketReader::Kind::Ping:
            note_heard();
            send_control(k_pong, event->payload);
            break;
        case WebSocketReader::Kind::Fragment:
        case WebSocketReader::Kind::Binary:  // the service sends text only; still a sign of life
        case WebSocketReader::Kind::Pong:
            note_heard();
            break;
        case WebSocketReader::Kind::Close:
            // Answered with the same code, then closed without waiting for the
            // service to close first: the next connection is made anyway.
            close_now(event->code == WebSocketReader::k_no_status ? 0 : event->code);
            break;
        case WebSocketReader::Kind::Failed:
            close_now(event->code);
            break;
        }
    }
}

void QuakePushClient::send_control(int opcode, QByteArrayView payload)
{
    // FIN and the opcode; the mask bit and the length (at most 125 for a
    // control frame); the mask, then the payload masked with it, as every
    // frame from a client must be.
    QByteArray frame;
    frame.append(char(0x80 | opcode));
    frame.append(char(0x80 | payload.size()));
    const quint32 mask = QRandomGenerator::global()->generate();
    const char key[4] = {char(mask >> 24), char(mask >> 16), char(mask >> 8), char(mask)};
    frame.append(key, 4);
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame.append(char(payload[i] ^ key[i % 4]));
    socket_->write(frame);
    if (socket_->bytesToWrite() > k_max_unwritten)
        socket_->abort();
}

void QuakePushClient::close_now(quint16 code)
{
    if (!socket_)
        return;
    closing_ = true;
    if (open_) {
        // A close frame with the code, if any, as a last word.
        QByteArray payload;
        if (code != 0) {
            payload.append(char(code >> 8));
            payload.append(char(code & 0xff));
        }
        send_control(k_close, payload);
        socket_->flush();
    }
    // Brings the state to unconnected, which schedules the retry.
    socket_->abort();
}

void QuakePushClient::note_heard()
{
    since_heard_.start();
    Q_EMIT heard();
}

void QuakePushClient::on_state(int state)
{
    if (state != QAbstractSocket::UnconnectedState)
        return;
    if (open_ && since_open_.elapsed() >= timings_.stable_ms)
        step_ = 0;
    open_ = false;
    closing_ = true;
    schedule_retry();
}

void QuakePushClient::schedule_retry()
{
    if (retry_timer_.isActive())
        return;
    last_retry_delay_ms_ = reconnect_delay_ms(step_, QRandomGenerator::global()->generateDouble(), timings_);
    // Past the cap the step no longer matters; kept small so it cannot overflow.
    step_ = std::min(step_ + 1, 30);
    retry_timer_.start(last_retry_delay_ms_);
}

void QuakePushClient::keep_alive()
{
    if (!socket_ || retry_timer_.isActive())
        return;
    if (since_heard_.elapsed() >= timings_.dead_ms) {
        // abort() brings the state to unconnected, which schedules the retry.
        socket_->abort();
        if (!retry_timer_.isActive())
            on_state(QAbstractSocket::UnconnectedState);
        return;
    }
    if (open_ && !closing_)
        send_control(k_ping, {});
}
