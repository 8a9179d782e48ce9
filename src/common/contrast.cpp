/*
 * Computes WCAG contrast between two colours and uses it to pick black or white text.
 */
#include "common/contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(int channel)
{
    // Converts an sRGB channel to linear light: a straight segment below the threshold, the power
    // curve above it.
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double relative_luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double contrast_ratio(const QColor &a, const QColor &b)
{
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    // Both sides add 0.05, so black on black gives 1 instead of dividing by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readable_on(const QColor &background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Ties go to black.
    return contrast_ratio(black, background) >= contrast_ratio(white, background) ? black : white;
}
