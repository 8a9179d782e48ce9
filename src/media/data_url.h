#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

// The bytes of a data: URL ("data:image/png;base64,iVBOR..." or, without
// ";base64", percent-encoded bytes). Nothing when `url` is not a data: URL, is
// empty, or holds more than `max_bytes`; an over-long URL is refused before
// anything is decoded.
std::optional<QByteArray> decode_data_url(QStringView url, qsizetype max_bytes);
