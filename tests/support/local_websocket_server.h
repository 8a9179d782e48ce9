#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <atomic>
#include <memory>

class QThread;
class TestPki;

// A real secure WebSocket server on 127.0.0.1 (an ephemeral port), wss:// with
// the test PKI's server certificate, on a thread of its own so that the test's
// own thread stays free. Connections are accepted by a TCP listener and made
// TLS here; the WebSocket handshake and framing are QWebSocketServer's (in
// secure mode). What it sends goes to every open connection. Any thread may
// call it.
class LocalWebSocketServer {
public:
    enum class Mode {
        Normal,
        NoHandshake,  // accept TCP and never start TLS: the client's handshake never ends
        Deaf,         // complete the handshake, then read nothing more: pings go unanswered
    };

    explicit LocalWebSocketServer(const TestPki &pki);
    ~LocalWebSocketServer();
    LocalWebSocketServer(const LocalWebSocketServer &) = delete;
    LocalWebSocketServer &operator=(const LocalWebSocketServer &) = delete;

    bool listening() const { return port_ != 0; }
    QUrl url() const;  // wss://127.0.0.1:<port>/v2/ws

    // For connections accepted from now on.
    void set_mode(Mode mode) { mode_ = mode; }
    Mode mode() const { return mode_; }

    // A text frame, `times` times over.
    void send_text(const QByteArray &utf8, int times = 1);
    // A text frame put together here byte by byte, so that its payload may be
    // anything, invalid UTF-8 included.
    void send_raw_text_frame(const QByteArray &payload);
    // One text message in fragments, cut before each of the byte offsets
    // `cuts` (ascending), wherever they fall, inside a character too.
    void send_fragments(const QByteArray &utf8, const QList<qsizetype> &cuts);
    // One text message in `count` fragments of about equal size.
    void send_in_fragments(const QByteArray &utf8, int count);
    // One text frame of `bytes` bytes (a JSON string of that length).
    void send_huge_frame(qint64 bytes);
    // `per_second` frames a second for `seconds`, each `frame` with "%1"
    // replaced by its number: returns at once; flood_sent() counts.
    void flood(const QByteArray &frame, int per_second, int seconds);
    // Aborts every connection.
    void drop_connections();

    int accepted() const { return accepted_; }      // TCP connections
    int handshakes() const { return handshakes_; }  // WebSocket handshakes completed
    int open_connections() const { return open_; }
    int flood_sent() const { return flood_sent_; }

private:
    friend class WebSocketServerCore;
    std::atomic<Mode> mode_{Mode::Normal};
    std::atomic<int> accepted_{0};
    std::atomic<int> handshakes_{0};
    std::atomic<int> open_{0};
    std::atomic<int> flood_sent_{0};
    quint16 port_ = 0;
    class WebSocketServerCore *core_ = nullptr;  // lives on thread_
    std::unique_ptr<QThread> thread_;
};
