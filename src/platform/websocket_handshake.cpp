#include "platform/websocket_handshake.h"

#include <QCryptographicHash>

QByteArray websocket_request(const QUrl &url, const QByteArray &key,
                             const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    // The port only when the URL names one; an IPv6 address in brackets.
    const QByteArray host = url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();

    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + host +
                         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                         "\r\nSec-WebSocket-Version: 13\r\n";
    for (const auto &[name, value] : headers)
        request += name + ": " + value + "\r\n";
    request += "\r\n";
    return request;
}

qsizetype websocket_answer_end(QByteArrayView received)
{
    const qsizetype blank = received.indexOf("\r\n\r\n");
    return blank < 0 ? -1 : blank + 4;
}

bool websocket_accepted(QByteArrayView head, const QByteArray &key)
{
    const QList<QByteArray> lines = head.toByteArray().split('\n');
    if (lines.isEmpty())
        return false;
    // "HTTP/1.1 101 Switching Protocols"
    const QList<QByteArray> status = lines.first().trimmed().split(' ');
    if (status.size() < 2 || !status[0].startsWith("HTTP/1.1") || status[1] != "101")
        return false;

    bool upgrade = false;
    bool connection = false;
    QByteArray accept;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.first(colon).trimmed().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (name == "upgrade") {
            upgrade = value.toLower() == "websocket";
        } else if (name == "connection") {
            // A list of tokens, "Upgrade" among them.
            for (const QByteArray &token : value.split(','))
                connection = connection || token.trimmed().toLower() == "upgrade";
        } else if (name == "sec-websocket-accept") {
            accept = value;
        } else if (name == "sec-websocket-extensions" || name == "sec-websocket-protocol") {
            // Neither was asked for: frames could not be read as the server would write them.
            return false;
        }
    }
    // The key and a GUID fixed by RFC 6455, hashed with SHA-1, in base64.
    const QByteArray expected =
        QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
            .toBase64();
    return upgrade && connection && accept == expected;
}
