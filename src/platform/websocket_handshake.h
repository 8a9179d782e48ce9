#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QUrl>

// The opening handshake of a WebSocket client (RFC 6455, section 4), the
// HTTP/1.1 upgrade sent over a connection already made (and made secure).
// No subprotocol and no extension are asked for.

// The request for `url` with `key` (16 random bytes in base64) as its
// Sec-WebSocket-Key, and `headers` besides (the User-Agent).
QByteArray websocket_request(const QUrl &url, const QByteArray &key,
                             const QList<QPair<QByteArray, QByteArray>> &headers);

// Where the answer's head ends in `received` (just past its blank line), or
// -1 while it has not ended.
qsizetype websocket_answer_end(QByteArrayView received);

// Whether `head`, the answer up to its blank line, completes the handshake of
// `key`: status 101, "Upgrade: websocket", "Connection: Upgrade", the
// Sec-WebSocket-Accept that `key` calls for, and no extension or subprotocol.
bool websocket_accepted(QByteArrayView head, const QByteArray &key);
