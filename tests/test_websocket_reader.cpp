/*
 * Checks WebSocketReader, which is fed server bytes in pieces of any size and gives back one event
 * at a time: a fragment, a finished message, a control frame, or a failure carrying its close
 * code. events_of feeds each stream twice, whole and then one byte at a time, and both feedings
 * must give the same events. Separate tests cover is_utf8 on its own and the handshake helpers
 * that build the request, find the end of the answer and judge it.
 */
#include "platform/websocket_handshake.h"
#include "platform/websocket_reader.h"
#include "support/test_main.h"

#include <QCryptographicHash>
#include <QTest>

// What a WebSocket client reads from a server: frames taken apart, messages
// joined and judged whole, and the opening handshake's answer.

namespace {

// Small limits, 1000 bytes a message and 5 frames, so that short test payloads can reach them.
constexpr qint64 k_max_message = 1000;
constexpr int k_max_fragments = 5;

// A server's frame: FIN, the opcode, the length in its shortest form, no mask.
QByteArray frame(int opcode, bool fin, const QByteArray &payload)
{
    QByteArray f;
    // First byte: the FIN bit 0x80 ORed with the opcode, with the reserved bits clear.
    f.append(char((fin ? 0x80 : 0) | opcode));
    const quint64 n = quint64(payload.size());
    // Lengths under 126 fit the 7-bit field; up to 65535 take marker 126 and a 16-bit big-endian
    // length, for example 300 gives 126, 0x01, 0x2c; anything larger takes marker 127 and 64 bits.
    if (n < 126) {
        // The mask bit stays clear, since a server's frames go unmasked.
        f.append(char(n));
    } else if (n <= 0xffff) {
        f.append(char(126));
        f.append(char(n >> 8));
        f.append(char(n & 0xff));
    } else {
        f.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            f.append(char((n >> shift) & 0xff));
    }
    return f + payload;
}

QByteArray text(const QByteArray &payload, bool fin = true)
{
    // Opcode 1 starts a text message.
    return frame(0x1, fin, payload);
}

QByteArray more(const QByteArray &payload, bool fin = true)
{
    // Opcode 0 continues the message that is open.
    return frame(0x0, fin, payload);
}

// The events, one a line: "text 東京", "fragment", "ping ab", "failed 1002".
QStringList events_of(const QByteArray &stream, qsizetype piece)
{
    // A fresh reader for each call, so both feedings start from the same state.
    WebSocketReader reader(k_max_message, k_max_fragments);
    QStringList out;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        // The last piece is shorter when the stream's size is not a multiple of the piece size.
        QByteArrayView bytes = QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at));
        while (!bytes.isEmpty()) {
            // The loop relies on next() advancing the view past what it used; an empty result ends
            // this piece and the rest waits for more bytes.
            const std::optional<WebSocketReader::Event> e = reader.next(bytes);
            if (!e)
                break;
            // Indexed by the event kind, so the order must match the order of
            // WebSocketReader::Event's kinds.
            static const char *const names[] = {"fragment", "text",  "binary", "ping",
                                                "pong",     "close", "failed"};
            QString line = QLatin1String(names[int(e->kind)]);
            if (!e->payload.isEmpty())
                line += u' ' + QString::fromUtf8(e->payload);
            // A code is added only when it is not 0, for example "close bye 1000".
            if (e->code != 0)
                line += u' ' + QString::number(e->code);
            out << line;
        }
    }
    return out;
}

}  // namespace

class TestWebSocketReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void utf8_data();
    void utf8();
    void frames_data();
    void frames();
    void handshake_answer_data();
    void handshake_answer();
    void handshake_request();
};

void TestWebSocketReader::utf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ASCII, longer than eight") << QByteArray("{\"code\":551,\"pref\":\"x\"}") << true;
    QTest::newRow("two, three and four bytes") << QByteArray("é 東京都 😀 after") << true;
    // The top of the three-byte range and the highest code point are both valid.
    QTest::newRow("U+FFFF and U+10FFFF") << QByteArray("\xef\xbf\xbf\xf4\x8f\xbf\xbf") << true;
    QTest::newRow("a three-byte character cut short") << QByteArray("東京").chopped(1) << false;
    QTest::newRow("a continuation byte first") << QByteArray("\x80x") << false;
    // Overlong forms, surrogates and values past U+10FFFF are refused, as UTF-8 requires.
    QTest::newRow("overlong slash, two bytes") << QByteArray("\xc0\xaf") << false;
    QTest::newRow("overlong, three bytes") << QByteArray("\xe0\x80\xaf") << false;
    QTest::newRow("overlong, four bytes") << QByteArray("\xf0\x80\x80\xaf") << false;
    QTest::newRow("surrogate U+D800") << QByteArray("\xed\xa0\x80") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    QTest::newRow("F5 lead byte") << QByteArray("\xf5\x80\x80\x80") << false;
    QTest::newRow("ASCII where a continuation byte belongs") << QByteArray("\xe6\x9dx") << false;
    QTest::newRow("bad byte after eight ASCII") << QByteArray("12345678\xff") << false;
}

void TestWebSocketReader::utf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(is_utf8(bytes), valid);
}

void TestWebSocketReader::frames_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("events");
    const QByteArray tokyo = "東京";  // e6 9d b1 e4 ba ac

    QTest::newRow("one text frame") << text("東京") << QStringList{"text 東京"};
    // UTF-8 is judged on the whole message, not on each frame, so a character split across frames
    // is accepted.
    QTest::newRow("cut after the first byte of 東")
        << text(tokyo.first(1), false) + more(tokyo.sliced(1)) << QStringList{"fragment", "text 東京"};
    QTest::newRow("東 one byte a frame")
        << text(tokyo.first(1), false) + more(tokyo.sliced(1, 1), false) + more(tokyo.sliced(2))
        << QStringList{"fragment", "fragment", "text 東京"};
    QTest::newRow("empty fragments") << text("", false) + more("東京", false) + more("")
                                     << QStringList{"fragment", "fragment", "text 東京"};
    // A control frame between fragments is reported at once, before the message it interrupts is
    // finished.
    QTest::newRow("a ping between fragments, answered at once")
        << text(tokyo.first(2), false) + frame(0x9, true, "ab") + more(tokyo.sliced(2))
        << QStringList{"fragment", "ping ab", "text 東京"};
    QTest::newRow("two messages back to back") << text("a") + text("b") << QStringList{"text a", "text b"};
    QTest::newRow("binary, pong") << frame(0x2, true, "bin") + frame(0xa, true, "")
                                  << QStringList{"binary bin", "pong"};
    QTest::newRow("16-bit length") << text(QByteArray(300, 'x')) << QStringList{"text " + QString(300, u'x')};
    // A length written in 64 bits though it would fit in 7 is still read.
    QTest::newRow("64-bit length for a short payload, still read")
        << QByteArray("\x81\x7f\0\0\0\0\0\0\0\x02ok", 12) << QStringList{"text ok"};
    // The close payload starts with a two-byte big-endian code, here 0x03e8, which is 1000,
    // followed by the reason; the text frame after the close is never reported.
    QTest::newRow("close with a code and a reason")
        << frame(0x8, true, QByteArray("\x03\xe8", 2) + "bye") + text("after")
        << QStringList{"close bye 1000"};
    // A close with no payload reports 1005, the code meaning that no status was given.
    QTest::newRow("close without a code") << frame(0x8, true, "") << QStringList{"close 1005"};

    // The failure codes are RFC 6455's: 1007 for data that is not valid, 1002 for a protocol error
    // and 1009 for a message too big.
    QTest::newRow("whole message not UTF-8")
        << text("\xe6\x9d", false) + more("x") << QStringList{"fragment", "failed 1007"};
    QTest::newRow("message ends inside a character") << text(tokyo.chopped(1)) << QStringList{"failed 1007"};
    QTest::newRow("continuation with nothing to continue") << more("x") << QStringList{"failed 1002"};
    QTest::newRow("a new message before the last ended")
        << text("a", false) + text("b") << QStringList{"fragment", "failed 1002"};
    // A masked frame from a server is a protocol error.
    QTest::newRow("masked frame") << QByteArray("\x81\x81\x01\x02\x03\x04x", 7) << QStringList{"failed 1002"};
    QTest::newRow("reserved bit") << QByteArray("\xc1\x01x", 3) << QStringList{"failed 1002"};
    QTest::newRow("reserved data opcode") << frame(0x3, true, "x") << QStringList{"failed 1002"};
    QTest::newRow("reserved control opcode") << frame(0xb, true, "") << QStringList{"failed 1002"};
    QTest::newRow("fragmented ping") << frame(0x9, false, "") << QStringList{"failed 1002"};
    // Control frames are limited to 125 payload bytes.
    QTest::newRow("ping of 126 bytes")
        << frame(0x9, true, QByteArray(126, 'p')) << QStringList{"failed 1002"};
    // One byte cannot hold the two-byte close code.
    QTest::newRow("close of one byte") << frame(0x8, true, "\x03") << QStringList{"failed 1002"};
    // The top bit of a 64-bit length must be zero.
    QTest::newRow("64-bit length with its top bit set")
        << QByteArray("\x81\x7f\x80\0\0\0\0\0\0\0", 10) << QStringList{"failed 1002"};
    // Refused from the header: the payload is never awaited.
    QTest::newRow("one frame over the message limit")
        << QByteArray("\x81\x7e\x03\xe9", 4) << QStringList{"failed 1009"};
    // The row before declares 0x03e9, which is 1001 bytes, one over the limit; exactly 1000 is
    // accepted.
    QTest::newRow("at the limit") << text(QByteArray(k_max_message, 'x'))
                                  << QStringList{"text " + QString(k_max_message, u'x')};
    // 600 + 401 = 1001 bytes, so the second frame is refused from its header.
    QTest::newRow("fragments over the message limit together")
        << text(QByteArray(600, 'x'), false) + more(QByteArray(401, 'x'))
        << QStringList{"fragment", "failed 1009"};
    // Five frames, the k_max_fragments limit, make a whole message.
    QTest::newRow("as many fragments as allowed")
        << text("a", false) + more("b", false) + more("c", false) + more("d", false) + more("e")
        << QStringList{"fragment", "fragment", "fragment", "fragment", "text abcde"};
    // A sixth frame fails with 1009, the code for a message too big.
    QTest::newRow("one fragment more")
        << text("a", false) + more("b", false) + more("c", false) + more("d", false) + more("e", false) +
               more("f")
        << QStringList{"fragment", "fragment", "fragment", "fragment", "fragment", "failed 1009"};
    // After a failure nothing more is read, so the text frame after it gives no event.
    QTest::newRow("nothing read after a failure") << more("x") + text("a") << QStringList{"failed 1002"};
}

void TestWebSocketReader::frames()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, events);
    // The same whether the bytes come all at once or one at a time.
    QCOMPARE(events_of(stream, stream.size() + 1), events);
    QCOMPARE(events_of(stream, 1), events);
}

void TestWebSocketReader::handshake_answer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("accepted");
    // RFC 6455's own example: this key calls for this answer.
    const QByteArray accept = "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n";
    const QByteArray status = "HTTP/1.1 101 Switching Protocols\r\n";
    const QByteArray upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\n";
    QTest::newRow("accepted") << status + upgrade + accept + "\r\n" << true;
    // Header names and the upgrade token are matched without regard to case, and Connection may
    // list other tokens.
    QTest::newRow("header names and values in other cases")
        << status + "upgrade: WebSocket\r\nCONNECTION: keep-alive, upgrade\r\n" + accept + "\r\n"
        << true;
    // Only status 101 accepts the upgrade.
    QTest::newRow("status 200") << "HTTP/1.1 200 OK\r\n" + upgrade + accept + "\r\n" << false;
    QTest::newRow("wrong accept") << status + upgrade + "Sec-WebSocket-Accept: x=\r\n\r\n" << false;
    QTest::newRow("no accept") << status + upgrade + "\r\n" << false;
    QTest::newRow("no upgrade") << status + "Connection: Upgrade\r\n" + accept + "\r\n" << false;
    // An extension the request did not ask for makes the answer unacceptable.
    QTest::newRow("an extension not asked for")
        << status + upgrade + accept + "Sec-WebSocket-Extensions: permessage-deflate\r\n\r\n"
        << false;
}

void TestWebSocketReader::handshake_answer()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, accepted);
    const QByteArray received = answer + "\x81\x02ok";
    // The end is just past the blank line, so bytes after it, here a frame, are left for the
    // reader; -1 means the blank line has not fully arrived.
    QCOMPARE(websocket_answer_end(received), answer.size());
    QCOMPARE(websocket_answer_end(answer.chopped(1)), -1);
    // Only the header part is judged, against the key that was sent.
    QCOMPARE(websocket_accepted(QByteArrayView(received).first(answer.size()), "dGhlIHNhbXBsZSBub25jZQ=="),
             accepted);
}

void TestWebSocketReader::handshake_request()
{
    // The request line takes its path from the URL, and Host keeps a port that is not the default.
    const QByteArray request = websocket_request(QUrl(QStringLiteral("wss://127.0.0.1:8443/v2/ws")),
                                                 "dGhlIHNhbXBsZSBub25jZQ==", {{"User-Agent", "Lumaroo/1"}});
    QCOMPARE(request, QByteArray("GET /v2/ws HTTP/1.1\r\n"
                                 "Host: 127.0.0.1:8443\r\n"
                                 "Upgrade: websocket\r\n"
                                 "Connection: Upgrade\r\n"
                                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                 "Sec-WebSocket-Version: 13\r\n"
                                 "User-Agent: Lumaroo/1\r\n"
                                 "\r\n"));
    // For wss on its default port, Host carries the host name alone.
    QVERIFY(websocket_request(QUrl(QStringLiteral("wss://api.p2pquake.net/v2/ws")), "k", {})
                .startsWith("GET /v2/ws HTTP/1.1\r\nHost: api.p2pquake.net\r\n"));
}

LUMAROO_TEST_MAIN(TestWebSocketReader)
#include "test_websocket_reader.moc"
