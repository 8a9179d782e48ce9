#include "platform/websocket_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

bool is_utf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time: the service's JSON is mostly ASCII.
        if (n - i >= 8) {
            std::uint64_t eight;
            std::memcpy(&eight, p + i, 8);
            if ((eight & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte tells the number of continuation bytes; the range
        // allowed for the first of them rules out overlong forms (E0, F0),
        // surrogates (ED) and code points past U+10FFFF (F4).
        int extra = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
        } else if (c == 0xe0) {
            extra = 2;
            low = 0xa0;
        } else if (c == 0xed) {
            extra = 2;
            high = 0x9f;
        } else if (c >= 0xe1 && c <= 0xef) {
            extra = 2;
        } else if (c == 0xf0) {
            extra = 3;
            low = 0x90;
        } else if (c >= 0xf1 && c <= 0xf3) {
            extra = 3;
        } else if (c == 0xf4) {
            extra = 3;
            high = 0x8f;
        } else {
            return false;  // a continuation byte first, C0, C1, F5 to FF
        }
        if (n - i - 1 < extra)
            return false;
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

namespace {

// Opcodes (RFC 6455, section 5.2).
constexpr int k_continuation = 0x0;
constexpr int k_text = 0x1;
constexpr int k_binary = 0x2;
constexpr int k_close = 0x8;
constexpr int k_ping = 0x9;
constexpr int k_pong = 0xa;

bool is_control(int opcode)
{
    return (opcode & 0x8) != 0;
}

}  // namespace

WebSocketReader::WebSocketReader(qint64 max_message, int max_fragments)
    : max_message_(max_message), max_fragments_(max_fragments)
{}

std::optional<WebSocketReader::Event> WebSocketReader::next(QByteArrayView &bytes)
{
    if (over_)
        return std::nullopt;
    if (!in_payload_) {
        while (header_have_ < header_need_) {
            if (bytes.isEmpty())
                return std::nullopt;
            header_[header_have_++] = static_cast<unsigned char>(bytes.front());
            bytes = bytes.sliced(1);
            if (header_have_ == 2) {
                // The length in 7 bits, or 126 and 16 bits, or 127 and 64 bits;
                // a server's frames carry no mask.
                const int length7 = header_[1] & 0x7f;
                header_need_ = length7 == 126 ? 4 : length7 == 127 ? 10 : 2;
            }
        }
        if (std::optional<Event> failed = header_done())
            return failed;
        in_payload_ = true;
    }
    if (payload_left_ > 0) {
        const qsizetype take = qsizetype(std::min<quint64>(payload_left_, quint64(bytes.size())));
        (is_control(opcode_) ? control_ : message_).append(bytes.first(take));
        bytes = bytes.sliced(take);
        payload_left_ -= quint64(take);
        if (payload_left_ > 0)
            return std::nullopt;
    }
    return frame_done();
}

std::optional<WebSocketReader::Event> WebSocketReader::header_done()
{
    fin_ = (header_[0] & 0x80) != 0;
    opcode_ = header_[0] & 0x0f;
    // No extension was asked for, so no reserved bit may be set; a server
    // never masks.
    if ((header_[0] & 0x70) != 0 || (header_[1] & 0x80) != 0)
        return fail(k_protocol_error);
    quint64 length = header_[1] & 0x7f;
    if (header_need_ > 2) {
        length = 0;
        for (int i = 2; i < header_need_; ++i)
            length = (length << 8) | header_[i];
        if (length >> 63)
            return fail(k_protocol_error);
    }

    if (is_control(opcode_)) {
        if (opcode_ != k_close && opcode_ != k_ping && opcode_ != k_pong)
            return fail(k_protocol_error);
        // Control frames are never fragmented and carry at most 125 bytes.
        if (!fin_ || length > 125)
            return fail(k_protocol_error);
        control_.clear();
    } else {
        if (opcode_ == k_continuation) {
            if (!in_message_)
                return fail(k_protocol_error);
        } else if (opcode_ == k_text || opcode_ == k_binary) {
            // A new message before the last one ended.
            if (in_message_)
                return fail(k_protocol_error);
            in_message_ = true;
            message_text_ = opcode_ == k_text;
            fragments_ = 0;
            message_.clear();
        } else {
            return fail(k_protocol_error);
        }
        if (++fragments_ > max_fragments_ || length > quint64(max_message_ - message_.size()))
            return fail(k_too_big);
    }
    payload_left_ = length;
    return std::nullopt;
}

std::optional<WebSocketReader::Event> WebSocketReader::frame_done()
{
    in_payload_ = false;
    header_have_ = 0;
    header_need_ = 2;

    switch (opcode_) {
    case k_ping:
        return Event{Kind::Ping, std::exchange(control_, {}), 0};
    case k_pong:
        control_.clear();
        return Event{Kind::Pong, {}, 0};
    case k_close: {
        // Nothing, or a code in two bytes and then a reason.
        if (control_.size() == 1)
            return fail(k_protocol_error);
        over_ = true;
        Event close{Kind::Close, {}, k_no_status};
        if (control_.size() >= 2) {
            close.code = quint16((quint8(control_[0]) << 8) | quint8(control_[1]));
            close.payload = control_.sliced(2);
        }
        control_.clear();
        return close;
    }
    default:
        break;
    }

    if (!fin_)
        return Event{Kind::Fragment, {}, 0};
    in_message_ = false;
    QByteArray message = std::exchange(message_, {});
    if (!message_text_)
        return Event{Kind::Binary, std::move(message), 0};
    // Only the whole message must be UTF-8: a fragment may end inside a character.
    if (!is_utf8(message))
        return fail(k_invalid_data);
    return Event{Kind::Text, std::move(message), 0};
}

std::optional<WebSocketReader::Event> WebSocketReader::fail(quint16 code)
{
    over_ = true;
    message_ = QByteArray();
    control_ = QByteArray();
    return Event{Kind::Failed, {}, code};
}
