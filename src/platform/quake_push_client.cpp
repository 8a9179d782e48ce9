#include "platform/quake_push_client.h"

#include "platform/service_request.h"
#include "quake/push_message.h"

#include <QRandomGenerator>
#include <QWebSocket>

#include <algorithm>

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

void QuakePushClient::open_now()
{
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        socket_->deleteLater();
    }
    open_ = false;
    socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Qt refuses a frame or message over these before reading its payload.
    socket_->setMaxAllowedIncomingFrameSize(k_max_push_frame);
    socket_->setMaxAllowedIncomingMessageSize(k_max_push_frame);
    connect(socket_, &QWebSocket::connected, this, [this] {
        open_ = true;
        ++connections_;
        since_open_.start();
        since_heard_.start();
        Q_EMIT opened();
        Q_EMIT heard();
    });
    connect(socket_, &QWebSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState state) { on_state(state); });
    connect(socket_, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        since_heard_.start();
        Q_EMIT heard();
        Q_EMIT text_received(text);
    });
    // The service sends text only; a binary frame still shows the line is alive.
    connect(socket_, &QWebSocket::binaryMessageReceived, this, [this] {
        since_heard_.start();
        Q_EMIT heard();
    });
    connect(socket_, &QWebSocket::pong, this, [this] {
        since_heard_.start();
        Q_EMIT heard();
    });

    const QNetworkRequest request = service_request(url_, extra_ca_);
    // QWebSocket connects with the TLS configuration set on it; the request's own is not read.
    socket_->setSslConfiguration(request.sslConfiguration());
    since_heard_.start();
    socket_->open(request);
}

void QuakePushClient::on_state(int state)
{
    if (state != QAbstractSocket::UnconnectedState)
        return;
    if (open_ && since_open_.elapsed() >= timings_.stable_ms)
        step_ = 0;
    open_ = false;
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
    if (open_)
        socket_->ping();
}
