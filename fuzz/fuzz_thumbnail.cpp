// Thumbnails as media applications hand them over: decoded, averaged and
// resampled to the art, or refused, never a crash, a hang or a huge allocation.

#include "media/artwork.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QImage> image = decode_thumbnail(bytes);
    if (!image)
        return 0;
    const std::optional<Artwork> artwork = make_artwork(*image);
    if (!artwork || artwork->art.size() != QSize(k_art_side, k_art_side) || !artwork->colour.isValid() || artwork->colour.alpha() != 255)
        __builtin_trap();
    return 0;
}
