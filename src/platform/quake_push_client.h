#pragma once

#include "quake/reconnect_backoff.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>

class QWebSocket;

// The earthquake service's WebSocket (wss://api.p2pquake.net/v2/ws), kept open
// for as long as this object lives: on the thread that owns it, all
// asynchronous, so it never blocks that thread for the network.
//
// Certificates are always verified (the system's store plus `extra_ca`, a
// test's own CA). A frame or message over k_max_push_frame makes Qt close the
// connection with "too much data" before it is read (RFC 6455 gives no way to
// skip a frame), as does a text frame that is not UTF-8; both are then
// reconnected like any other close. After a close or an error the next attempt
// waits by reconnect_delay_ms(); a connection with no frame and no pong for
// `dead_ms`, or with no finished handshake by then, is given up and
// reconnected the same way.
class QuakePushClient : public QObject {
    Q_OBJECT
public:
    QuakePushClient(QUrl url, QList<QSslCertificate> extra_ca, PushTimings timings,
                    QObject *parent = nullptr);
    ~QuakePushClient() override;

    // Opens the first connection.
    void start();

    bool is_open() const;
    // Handshakes completed since start().
    int connections() const { return connections_; }
    // The wait chosen before the latest attempt, or -1 before the first retry.
    int last_retry_delay_ms() const { return last_retry_delay_ms_; }

Q_SIGNALS:
    // A handshake completed: the connection is open.
    void opened();
    // A text frame (a whole message) arrived.
    void text_received(const QString &text);
    // The service was heard: a frame or a pong. Also after opened().
    void heard();

private:
    void open_now();
    void on_state(int state);
    void schedule_retry();
    void keep_alive();

    const QUrl url_;
    const QList<QSslCertificate> extra_ca_;
    const PushTimings timings_;
    QWebSocket *socket_ = nullptr;  // a new one per attempt, owned by this object
    QTimer retry_timer_;
    QTimer keepalive_timer_;
    QElapsedTimer since_heard_;  // since the attempt began or the service was last heard
    QElapsedTimer since_open_;   // since the handshake of the open connection
    bool started_ = false;
    bool open_ = false;
    int step_ = 0;  // the retry step of the next close
    int connections_ = 0;
    int last_retry_delay_ms_ = -1;
};
