#pragma once

#include <QImage>
#include <QSize>

#include <vector>

// Separable Lanczos-3 resampling (three lobes: L(t) = sinc(t) * sinc(t / 3) for
// |t| < 3). The horizontal pass runs first; when shrinking, the filter's support
// is stretched by the scale factor, so every source pixel under it contributes.
// Each output pixel's weights sum to 1, and each pass is clamped to 0..255
// before the next step reads it. Without alpha, each pass is also rounded to
// whole values.
//
// Any image format is accepted: grey-scale, palette and high-depth images are
// first converted to 8-bit RGB, or RGBA when they carry alpha. With alpha, each
// pixel's colour is weighted by its alpha (premultiplied), the passes keep their
// fractions, and at the end the colour is divided by the unrounded alpha; only
// then are colour and alpha rounded. So a uniform colour comes back exact at
// any alpha above 0. Fully transparent pixels lend the result no colour; a
// result pixel left with no alpha at all is transparent black, as is the whole
// result of a fully transparent image. An image whose pixels are all opaque is
// resampled as one without alpha.
//
// The result is Format_RGB32, or Format_ARGB32 (not premultiplied) for formats
// with alpha; a null image when the source is null or a size is empty.
QImage resample_lanczos3(const QImage &image, QSize size);

// Several sizes from one source, reading the source once; the results are the
// same as separate calls.
std::vector<QImage> resample_lanczos3(const QImage &image, const std::vector<QSize> &sizes);
