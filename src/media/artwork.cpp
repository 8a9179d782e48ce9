#include "media/artwork.h"

#include "media/lanczos.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

bool too_large(QSize size)
{
    return size.width() > k_max_thumbnail_side || size.height() > k_max_thumbnail_side ||
           qint64(size.width()) * size.height() > k_max_thumbnail_pixels;
}

// The formats media applications publish covers in. Anything else (TIFF, SVG,
// icon and animation formats that Qt's plug-ins also read) is refused: fewer
// decoders see what a player hands us.
bool is_cover_format(const QByteArray &format)
{
    static const QByteArray formats[] = {"png", "jpeg", "jpg", "gif", "bmp", "webp"};
    return std::find(std::begin(formats), std::end(formats), format.toLower()) != std::end(formats);
}

// libpng allocates a chunk's declared length before reading it, so a PNG of a
// few hundred bytes can ask for gigabytes. We hold the whole file: a chunk that
// claims more than the file has left is refused before libpng sees it.
bool png_chunks_fit(const QByteArray &bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature))
        return true;
    qsizetype pos = signature.size();
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 12)  // length, type and CRC
            return false;
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + pos);
        if (length > quint32(bytes.size() - pos - 12))
            return false;
        if (bytes.mid(pos + 4, 4) == "IEND")
            return true;
        pos += 12 + qsizetype(length);
    }
    return false;  // no IEND
}

// The colour channels of the averaged pixel; its alpha does not enter the colour.
QColor opaque(QRgb pixel)
{
    return QColor(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

}  // namespace

std::optional<QImage> decode_thumbnail(const QByteArray &bytes)
{
    if (bytes.isEmpty() || quint64(bytes.size()) > k_max_thumbnail_bytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!is_cover_format(reader.format()) || !png_chunks_fit(bytes))
        return std::nullopt;
    // The header's size, read before any pixel is decoded. A format that cannot
    // tell it is still bounded by Qt's allocation limit and the check below.
    const QSize announced = reader.size();
    if (announced.isValid() && too_large(announced))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull() || too_large(image.size()))
        return std::nullopt;
    return image;
}

QColor average_colour(const QImage &image)
{
    const QImage pixel = resample_lanczos3(image, QSize(1, 1));
    return pixel.isNull() ? QColor() : opaque(pixel.pixel(0, 0));
}

std::optional<Artwork> make_artwork(const QImage &image, int side)
{
    side = std::clamp(side, 1, k_max_art_side);
    std::vector<QImage> out = resample_lanczos3(image, {QSize(1, 1), QSize(side, side)});
    if (out[0].isNull())
        return std::nullopt;
    return Artwork{opaque(out[0].pixel(0, 0)), std::move(out[1])};
}

std::optional<Artwork> ArtworkCache::artwork_for(const QByteArray &bytes, int side)
{
    QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
    std::lock_guard lock(mutex_);
    if (filled_ && bytes.size() == size_ && side == side_ && digest == digest_)
        return artwork_;
    // Forget the old one first: if decoding runs out of memory, nothing stale
    // stays attached to bytes it did not come from.
    filled_ = false;
    artwork_.reset();
    ++decodes_;
    std::optional<Artwork> artwork;
    if (std::optional<QImage> image = decode_thumbnail(bytes))
        artwork = make_artwork(*image, side);
    size_ = bytes.size();
    side_ = side;
    digest_ = std::move(digest);
    artwork_ = artwork;
    filled_ = true;
    return artwork;
}

int ArtworkCache::decodes() const
{
    std::lock_guard lock(mutex_);
    return decodes_;
}
