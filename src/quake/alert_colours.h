#pragma once

#include "quake/tsunami_forecast.h"

#include <QColor>
#include <QString>

#include <optional>

// The colours an alert is painted in, so that a glance tells how serious it
// is. Those of the intensities are Intensity::colours().
struct AlertColours {
    QColor fill;
    QColor text;  // black or white, whichever reads better on the fill

    bool operator==(const AlertColours &) const = default;
};

// JMA's colours for the tsunami grades: purple for 大津波警報, red for 津波警報,
// yellow for 津波注意報. A grade the service calls unknown is shown as a watch
// is; no grade at all is grey.
AlertColours tsunami_colours(TsunamiGrade grade);
