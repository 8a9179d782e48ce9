#pragma once

#include "quake/tsunami_forecast.h"

#include <QColor>
#include <QString>

#include <optional>

// The colours an alert is painted in, so that a glance tells how serious it is.
struct AlertColours {
    QColor fill;
    QColor text;  // black or white, whichever reads better on the fill

    bool operator==(const AlertColours &) const = default;
};

// The colours Japanese earthquake viewers give each level of the JMA seismic
// intensity, for an intensity code as the alerts carry it ("10" to "70", ten
// times the intensity; "50" is 5弱, "55" 5強); nothing for a code outside the
// table, "0" and "-1" among them. "45" (4強) has the colour of 4.
std::optional<AlertColours> intensity_colours(const QString &code);

// JMA's colours for the tsunami grades: purple for 大津波警報, red for 津波警報,
// yellow for 津波注意報. A grade the service calls unknown is shown as a watch
// is; no grade at all is grey.
AlertColours tsunami_colours(TsunamiGrade grade);
