#pragma once

#include "media/thumbnail_cap.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <mutex>
#include <optional>

// What the now-playing panel shows of a thumbnail: its average colour, for the
// buttons, and the art itself.
struct Artwork {
    QColor colour;  // opaque
    QImage art;     // square, aspect ratio not kept; null when resampling failed

    bool operator==(const Artwork &) const = default;
};

// The art's side on the 1280 x 720 design, in pixels; it is resampled to the
// side it is shown at, in device pixels.
inline constexpr int k_art_side = 220;
// The largest side it is ever resampled to: a 4K screen at twice its pixels.
inline constexpr int k_max_art_side = 2 * 3 * k_art_side;

// Bounds on the picture a media application may hand us, besides the byte cap
// k_max_thumbnail_bytes: at most 8192 pixels a side and 16 Mi pixels in all,
// checked against the header before any pixel is decoded. Real covers are well
// under 4000 pixels a side. A picture at the bound decodes to 64 MiB at four
// bytes a pixel; the resampler's working copy of it can double that for a moment.
inline constexpr int k_max_thumbnail_side = 8192;
inline constexpr qint64 k_max_thumbnail_pixels = 4096 * 4096;

// The image in `bytes`, whatever its format (recognised from the bytes); nothing
// when they are empty, too many, not an image, or the picture is too large.
std::optional<QImage> decode_thumbnail(const QByteArray &bytes);

// The Lanczos-3 average of the whole image, opaque; invalid for a null image.
QColor average_colour(const QImage &image);

// Average colour and art `side` pixels square (at most k_max_art_side) in one
// go. Nothing when there is no colour (a null image); a colour with a null art
// when only the second resampling failed.
std::optional<Artwork> make_artwork(const QImage &image, int side = k_art_side);

// Keeps what the last thumbnail gave, known by the thumbnail's size and
// BLAKE2b-256 digest, so a player that hands over the same cover every poll
// costs one hash instead of a decode and two resamplings. BLAKE2b resists
// collisions as SHA-256 does, so no player can make two covers pass for one,
// and hashes a 16 MiB cover five times faster, in about 25 ms. The thumbnail's
// bytes (up to k_max_thumbnail_bytes) are not kept: only the art at the side
// last asked for and its colour, so a new side is resampled at the next poll.
class ArtworkCache {
public:
    // decode_thumbnail then make_artwork, or the kept answer for the same bytes.
    std::optional<Artwork> artwork_for(const QByteArray &bytes, int side = k_art_side);

    // Thumbnails decoded so far; the same bytes again add none.
    int decodes() const;

private:
    mutable std::mutex mutex_;
    bool filled_ = false;
    qsizetype size_ = 0;
    int side_ = 0;
    QByteArray digest_;
    std::optional<Artwork> artwork_;
    int decodes_ = 0;
};
