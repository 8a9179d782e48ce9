#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// Separable Lanczos-3 resampling (three lobes: L(t) = sinc(t) * sinc(t / 3) for
// |t| < 3). The horizontal pass runs first; when shrinking, the filter's support
// is stretched by the scale factor, so every source pixel under it contributes.
// Each output pixel's weights sum to 1, and each pass is rounded to whole values
// and clamped to 0..255 before the next one reads it.
//
// Any image format is accepted: grey-scale, palette and high-depth images are
// first converted to 8-bit RGB, or RGBA when they carry alpha. With alpha, each
// pixel's colour is weighted by its alpha and divided back out at the end, so
// fully transparent pixels lend the result no colour.
//
// The result is Format_RGB32, or Format_ARGB32 (not premultiplied) for images
// with alpha; a null image when the source is null or a size is empty.
QImage resample_lanczos3(const QImage &image, QSize size);

// Several sizes from one source, reading the source once; the results are the
// same as separate calls.
std::vector<QImage> resample_lanczos3(const QImage &image, const std::vector<QSize> &sizes);
