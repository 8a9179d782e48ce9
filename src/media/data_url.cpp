/*
 * The URL is split at its first comma. The payload is percent-decoded and then base64-decoded when
 * the header ends in ;base64.
 */
#include "media/data_url.h"

std::optional<QByteArray> decode_data_url(QStringView url, qsizetype max_bytes)
{
    if (!url.startsWith(u"data:", Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = url.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QStringView header = url.mid(5, comma - 5);
    const QStringView payload = url.mid(comma + 1);
    // Percent-encoding triples a byte at most; base64 takes four characters for three.
    if (payload.size() / 3 > max_bytes)
        return std::nullopt;
    QByteArray bytes = QByteArray::fromPercentEncoding(payload.toUtf8());
    if (header.endsWith(u";base64", Qt::CaseInsensitive))
        bytes = QByteArray::fromBase64(bytes);
    // An empty result counts as failure, as does one that exceeds the cap once decoded.
    if (bytes.isEmpty() || bytes.size() > max_bytes)
        return std::nullopt;
    return bytes;
}
