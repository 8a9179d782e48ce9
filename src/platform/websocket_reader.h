#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

// True when `bytes` are well-formed UTF-8 (RFC 3629): no overlong forms, no
// UTF-16 surrogates (U+D800 to U+DFFF), nothing past U+10FFFF, no sequence
// cut short at the end.
bool is_utf8(QByteArrayView bytes);

// What a WebSocket client receives (RFC 6455), read from the bytes of the
// connection as they arrive, after the handshake: whole messages, whatever
// fragments they came in, and the control frames between them.
//
// A message is judged whole: its size against `max_message` and the number of
// its fragments against `max_fragments` as they come (a frame that would take
// it over is refused from its header, before its payload is read), and a text
// message's UTF-8 once it is complete, since a fragment may end inside a
// character. Nothing but the message in progress, the control frame in
// progress and a frame header is kept.
//
// After Close or Failed the reader takes nothing more: the connection is over.
class WebSocketReader {
public:
    enum class Kind {
        Fragment,  // a frame of a message still in progress: the peer is alive
        Text,      // a whole text message, UTF-8 checked: `payload`
        Binary,    // a whole binary message: `payload`
        Ping,      // `payload` is to be sent back in a pong
        Pong,
        Close,   // the peer closes: `code` (1005 when it gave none)
        Failed,  // the peer broke the protocol: close with `code`
    };
    struct Event {
        Kind kind = Kind::Failed;
        QByteArray payload;
        quint16 code = 0;
    };

    // Close codes of RFC 6455, section 7.4.1.
    static constexpr quint16 k_protocol_error = 1002;
    static constexpr quint16 k_no_status = 1005;
    static constexpr quint16 k_invalid_data = 1007;  // a text message that is not UTF-8
    static constexpr quint16 k_too_big = 1009;

    WebSocketReader(qint64 max_message, int max_fragments);

    // Reads from the front of `bytes` up to the end of the next frame, and
    // drops what it read from `bytes`. Returns what that frame completed, or
    // nothing when `bytes` ran out first (it is then empty) or the connection
    // is over.
    std::optional<Event> next(QByteArrayView &bytes);

    bool over() const { return over_; }

private:
    std::optional<Event> fail(quint16 code);
    std::optional<Event> header_done();
    std::optional<Event> frame_done();

    const qint64 max_message_;
    const int max_fragments_;
    bool over_ = false;

    // The frame being read.
    unsigned char header_[14] = {};
    int header_have_ = 0;
    int header_need_ = 2;  // grows once the length's form is known
    bool in_payload_ = false;
    bool fin_ = false;
    int opcode_ = 0;
    quint64 payload_left_ = 0;
    QByteArray control_;  // a control frame's payload (at most 125 bytes)

    // The message being read.
    bool in_message_ = false;
    bool message_text_ = false;
    int fragments_ = 0;
    QByteArray message_;
};
