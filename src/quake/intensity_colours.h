#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The colours Japanese earthquake viewers give each level of the JMA seismic
// intensity, so that a glance at an alert tells how strong it was.
struct IntensityColours {
    QColor fill;
    QColor text;  // black or white, whichever reads better on the fill

    bool operator==(const IntensityColours &) const = default;
};

// For an intensity code as the alerts carry it ("10" to "70", ten times the
// intensity; "50" is 5弱, "55" 5強); nothing for a code outside the table, "0"
// and "-1" among them. "45" (4強) has the colour of 4.
std::optional<IntensityColours> intensity_colours(const QString &code);
