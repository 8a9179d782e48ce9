// Bytes of a WebSocket connection after its handshake, in pieces cut anywhere:
// whatever arrives, the reader comes back without a crash, a hang or unbounded
// memory; no message it hands over is larger than allowed, every text message
// is UTF-8, and nothing follows a close or a failure.

#include "platform/websocket_reader.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    constexpr qint64 max_message = 64 * 1024;
    constexpr int max_fragments = 64;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // The first byte chooses the size of the pieces the rest arrives in.
    const qsizetype piece = size == 0 ? 1 : 1 + quint8(bytes[0]) % 17;
    WebSocketReader reader(max_message, max_fragments);
    bool over = false;
    for (qsizetype at = size == 0 ? 0 : 1; at < bytes.size(); at += piece) {
        QByteArrayView rest = QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at));
        while (!rest.isEmpty()) {
            const std::optional<WebSocketReader::Event> e = reader.next(rest);
            if (!e)
                break;
            if (over || e->payload.size() > max_message)
                __builtin_trap();
            if (e->kind == WebSocketReader::Kind::Text && !is_utf8(e->payload))
                __builtin_trap();
            over = e->kind == WebSocketReader::Kind::Close || e->kind == WebSocketReader::Kind::Failed;
        }
    }
    return 0;
}
