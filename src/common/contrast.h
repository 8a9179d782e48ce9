#pragma once

#include <QColor>

// WCAG 2 relative luminance of an sRGB colour, 0 (black) to 1 (white).
double relative_luminance(const QColor &colour);

// WCAG 2 contrast ratio of two colours, 1 to 21.
double contrast_ratio(const QColor &a, const QColor &b);

// Black or white, whichever reads better on `background`.
QColor readable_on(const QColor &background);
