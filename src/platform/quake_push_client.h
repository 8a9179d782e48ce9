#pragma once

#include "quake/reconnect_backoff.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QSslSocket;
class WebSocketReader;

// A message of the service may come in at most this many fragments: far more
// than any sender splits one into (a 1 MB message in 10,000 fragments passes),
// and few enough that a stream of empty fragments cannot hold a message open
// for long.
inline constexpr int k_max_push_fragments = 16'384;

// The earthquake service's WebSocket (wss://api.p2pquake.net/v2/ws), kept open
// for as long as this object lives: on the thread that owns it, all
// asynchronous, so it never blocks that thread for the network.
//
// The WebSocket protocol (RFC 6455) is spoken here over a QSslSocket rather
// than through Qt WebSockets: Qt 6.4's QWebSocket checks UTF-8 frame by frame,
// so it refuses a valid message one of whose fragments ends inside a
// character, and it loses its place in a message of thousands of fragments.
// Here a message is joined first and judged whole: at most k_max_push_frame
// bytes in at most k_max_push_fragments fragments (a frame that would take it
// over is refused before its payload is read), then UTF-8 once.
//
// Certificates are always verified (the system's store plus `extra_ca`, a
// test's own CA). A message over the bounds, a text message that is not
// UTF-8, or any other breach of the protocol closes the connection (1009,
// 1007, 1002), as does the service's own close; it is then reconnected like
// any other close. After a close or an error the next attempt waits by
// reconnect_delay_ms(); a connection with no frame and no pong for `dead_ms`,
// or with no finished handshake by then, is given up and reconnected the same
// way.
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
    // A whole text message arrived, its UTF-8 checked.
    void text_received(const QByteArray &utf8);
    // The service was heard: a frame or a pong. Also after opened().
    void heard();

private:
    void open_now();
    void drop_socket();
    void on_state(int state);
    void schedule_retry();
    void keep_alive();
    void read_available();
    // True once the handshake's answer is complete and accepted; what came
    // after it is left in `bytes`.
    bool take_answer(QByteArray &bytes);
    void take_frames(QByteArrayView bytes);
    void send_control(int opcode, QByteArrayView payload);
    void close_now(quint16 code);
    void note_heard();

    const QUrl url_;
    const QList<QSslCertificate> extra_ca_;
    const PushTimings timings_;
    QSslSocket *socket_ = nullptr;             // a new one per attempt, owned by this object
    QByteArray key_;                           // the attempt's Sec-WebSocket-Key
    QByteArray answer_;                        // the handshake's answer so far
    std::unique_ptr<WebSocketReader> reader_;  // from the accepted handshake on
    bool closing_ = false;                     // a close was sent: nothing more is read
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
